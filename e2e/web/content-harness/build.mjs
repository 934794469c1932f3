// Builds and serves the content harness; shared by the end-to-end tests and the benchmark.
import { copyFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { build } from 'vite';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const ROOT = path.resolve(HERE, '../../..');
const WASM = path.join(ROOT, 'build/markdown/markdown.wasm');

/**
 * Builds the harness as one minified classic script (`harness.js`, with every lazily loaded part
 * inlined) plus `harness.css`, `index.html` and the Markdown parser module (`markdown.wasm`,
 * which the client build compiles), the way the app ships them.
 * @param {string} outDir
 * @param {{ minify?: boolean }} [options] `minify: false` keeps names readable for profiles.
 */
export async function buildContentHarness(outDir, { minify = true } = {}) {
  // The JSX transform picks React's production runtime from the process's mode.
  const mode = process.env.NODE_ENV;
  process.env.NODE_ENV = 'production';
  try {
    await build({
      configFile: false,
      root: HERE,
      logLevel: 'warn',
      publicDir: false,
      mode: 'production',
      define: { 'process.env.NODE_ENV': JSON.stringify('production') },
      plugins: [
        react(),
        {
          // The harness hands the view its own parser; the app's lazy chunk is never loaded.
          name: 'no-markdown-wasm-chunk',
          resolveId: (id) => (id === 'virtual:markdown-wasm' ? '\0virtual:markdown-wasm' : null),
          load: (id) => (id === '\0virtual:markdown-wasm' ? 'export default "";' : null),
        },
      ],
      build: {
        outDir,
        emptyOutDir: true,
        target: 'es2022',
        minify,
        cssCodeSplit: false,
        assetsInlineLimit: 0,
        lib: {
          entry: path.join(HERE, 'main.tsx'),
          formats: ['iife'],
          name: 'ContentHarnessBundle',
          fileName: () => 'harness.js',
          cssFileName: 'harness',
        },
        rollupOptions: { output: { inlineDynamicImports: true } },
      },
    });
  } finally {
    process.env.NODE_ENV = mode;
  }
  copyFileSync(path.join(HERE, 'index.html'), path.join(outDir, 'index.html'));
  copyFileSync(WASM, path.join(outDir, 'markdown.wasm'));
}

const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
};

/**
 * Serves the built harness on a loopback port, its pages under `policy` (none when empty).
 * @param {string} outDir
 * @param {string} policy
 */
export async function serveContentHarness(outDir, policy) {
  const server = createServer((req, res) => {
    void (async () => {
      const rel = new URL(req.url ?? '/', 'http://x').pathname;
      const file = path.join(outDir, rel === '/' ? 'index.html' : rel);
      if (!file.startsWith(outDir + path.sep)) return void res.writeHead(404).end();
      const bytes = await readFile(file).catch(() => undefined);
      if (!bytes) return void res.writeHead(404).end();
      const type = TYPES[path.extname(file)] ?? 'application/octet-stream';
      res.writeHead(200, {
        'Content-Type': type,
        ...(type === 'text/html' && policy ? { 'Content-Security-Policy': policy } : {}),
      });
      res.end(bytes);
    })();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(undefined)));
  const { port } = /** @type {{ port: number }} */ (server.address());
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () => new Promise((resolve) => server.close(() => resolve(undefined))),
  };
}
