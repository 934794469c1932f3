import js from '@eslint/js';
import { defineConfig } from 'eslint/config';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

export default defineConfig(
  { ignores: ['build/**', 'node_modules/**', 'bench/**', 'shell/**', 'service/**'] },
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    // Scripts that run inside sandboxed pages, not modules of the app.
    files: ['client/content/sandbox/runtimes/*.js', 'client/content/sandbox/page/*.js'],
    languageOptions: { globals: globals.browser, sourceType: 'script' },
  },
  {
    files: ['client/**/*.{ts,tsx}'],
    languageOptions: { globals: globals.browser },
    plugins: { 'react-hooks': reactHooks },
    rules: reactHooks.configs.flat.recommended.rules,
  },
  {
    // Screens are styled with CSS Modules over the design tokens (client/core/ui/README.md); an
    // inline style is only for a value computed at run time, never a fixed one.
    files: ['client/**/*.tsx'],
    rules: {
      'no-restricted-syntax': [
        'error',
        {
          selector: "JSXAttribute[name.name='style'] Property > Literal.value",
          message:
            'Put fixed styles in a CSS Module using the design tokens; inline styles are for values computed at run time.',
        },
      ],
    },
  },
  {
    files: ['client/build/**/*.ts', 'client/vite.config.ts', 'e2e/**/*.{ts,mjs}'],
    languageOptions: { globals: globals.node },
  },
  {
    rules: {
      '@typescript-eslint/no-unused-vars': [
        'error',
        { argsIgnorePattern: '^_', varsIgnorePattern: '^_', caughtErrors: 'none' },
      ],
      '@typescript-eslint/consistent-type-imports': ['error', { fixStyle: 'inline-type-imports' }],
      eqeqeq: ['error', 'smart'],
    },
  },
);
