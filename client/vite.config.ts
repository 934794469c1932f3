import path from 'node:path';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';
import { markdownWasmPlugin } from './build/markdownWasmPlugin.ts';
import { routePagesPlugin } from './build/routePagesPlugin.ts';
import { sandboxPagePlugin } from './build/sandboxPagePlugin.ts';

const clientDir = path.dirname(fileURLToPath(import.meta.url));
const repoDir = path.resolve(clientDir, '..');
const appDir = path.join(clientDir, 'app');

/** Readable chunk names for screens and layouts: "(tabs)/r/[roomId].tsx" gives "tabs-r-roomId". */
function chunkName(facadeModuleId: string | null, fallback: string): string {
  if (!facadeModuleId) return fallback;
  const rel = path.relative(appDir, facadeModuleId.replace(/\?.*$/, ''));
  if (rel.startsWith('..') || path.isAbsolute(rel)) return fallback;
  return rel
    .replace(/\.tsx$/, '')
    .split(path.sep)
    .map((s) => s.replace(/[()[\]+_]/g, ''))
    .join('-');
}

export default defineConfig({
  root: clientDir,
  base: '/',
  publicDir: false,
  cacheDir: path.join(repoDir, 'node_modules/.vite'),
  plugins: [
    react(),
    routePagesPlugin({
      appDir,
      imagesDir: path.join(repoDir, 'resources/images'),
    }),
    markdownWasmPlugin({
      buildScript: path.join(clientDir, 'content/markdown/native/build_wasm.sh'),
      outDir: path.join(repoDir, 'build/markdown'),
    }),
    sandboxPagePlugin({
      bootstrapFile: path.join(clientDir, 'content/sandbox/page/bootstrap.js'),
    }),
  ],
  build: {
    // Parallel work trees can build side by side into their own folders.
    outDir: process.env.NIMBREL_CLIENT_OUT ?? '../build/client',
    emptyOutDir: true,
    target: 'es2022',
    // Fonts and images stay files: the shell serves every asset by key, and data URLs would
    // bloat the entry chunk.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    reportCompressedSize: true,
    rollupOptions: {
      output: {
        hashCharacters: 'hex',
        entryFileNames: 'assets/[name]-[hash:16].js',
        chunkFileNames: (chunk) =>
          `assets/${chunkName(chunk.facadeModuleId, chunk.name)}-[hash:16].js`,
        assetFileNames: 'assets/[name]-[hash:16][extname]',
      },
    },
  },
  server: {
    host: '127.0.0.1',
    port: 8081,
    strictPort: true,
    fs: { allow: [repoDir] },
  },
  preview: { host: '127.0.0.1', port: 8081, strictPort: true },
  test: {
    include: ['**/*.test.{ts,tsx}'],
    environment: 'node',
    restoreMocks: true,
    setupFiles: ['./build/vitestSetup.ts'],
  },
});
