import { defineConfig } from 'vitest/config';

// End-to-end tests drive real processes (the shell, the stand-in, Chromium); they share the
// machine's two cores and a single X display, so files run one after another.
export default defineConfig({
  test: {
    include: ['e2e/**/*.test.ts'],
    testTimeout: 90_000,
    hookTimeout: 90_000,
    fileParallelism: false,
    pool: 'forks',
  },
});
