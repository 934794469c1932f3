import { copyFileSync, readdirSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import react from '@vitejs/plugin-react';
import { build } from 'vite';
import { buildMarkdownWasm } from '../../client/build/markdownWasmPlugin';
import { renderSandboxPage, serveSandboxPage } from '../../client/build/sandboxPagePlugin';
import { CLIENT_DIST, ROOT } from './paths';

export const CONTENT_HARNESS_DIR = path.join(ROOT, 'e2e/web/content-harness');

/**
 * Builds the content harness as one minified classic script (`harness.js`, with every lazily
 * loaded part inlined) plus `harness.css`, `index.html` and the Markdown parser module
 * (`markdown.wasm`), the way the app ships them.
 */
export async function buildContentHarness(outDir: string): Promise<void> {
  // The JSX transform picks React's production runtime from the process's mode (vitest says "test").
  const mode = process.env.NODE_ENV;
  process.env.NODE_ENV = 'production';
  try {
    await buildBundle(outDir);
  } finally {
    process.env.NODE_ENV = mode;
  }
  copyFileSync(path.join(CONTENT_HARNESS_DIR, 'index.html'), path.join(outDir, 'index.html'));
  copyFileSync(
    buildMarkdownWasm({
      buildScript: path.join(ROOT, 'client/content/markdown/native/build_wasm.sh'),
      outDir: path.join(ROOT, 'build/markdown'),
    }),
    path.join(outDir, 'markdown.wasm'),
  );
}

async function buildBundle(outDir: string): Promise<void> {
  await build({
    configFile: false,
    root: CONTENT_HARNESS_DIR,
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
      minify: true,
      cssCodeSplit: false,
      assetsInlineLimit: 0,
      lib: {
        entry: path.join(CONTENT_HARNESS_DIR, 'main.tsx'),
        formats: ['iife'],
        name: 'ContentHarnessBundle',
        fileName: () => 'harness.js',
        cssFileName: 'harness',
      },
      rollupOptions: { output: { inlineDynamicImports: true } },
    },
  });
}

const TYPES: Record<string, string> = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
};

/** The app's own policy, as the shell sends it, with the given sandbox origin allowed as a frame. */
export function appLikePolicy(sandboxOrigin: string): string {
  return [
    "default-src 'self'",
    "script-src 'self' 'wasm-unsafe-eval'",
    "style-src 'self' 'unsafe-inline'",
    "img-src 'self' data: blob:",
    "font-src 'self' data:",
    "connect-src 'self'",
    `frame-src 'self' blob: ${sandboxOrigin}`,
    "worker-src 'self' blob:",
    "object-src 'none'",
    "base-uri 'self'",
    "form-action 'self'",
  ].join('; ');
}

/** Serves the built harness on a loopback port, its pages under `policy` (none when empty). */
export async function serveContentHarness(outDir: string, policy: string) {
  const server: Server = createServer((req, res) => {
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
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as { port: number };
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () => new Promise<void>((resolve) => server.close(() => resolve())),
  };
}

/** The sandbox page on a loopback origin of its own, as a web deployment serves it. */
export async function startSandboxSite() {
  const { origin, url, server } = await serveSandboxPage(() =>
    renderSandboxPage(path.join(ROOT, 'client/content/sandbox/page/bootstrap.js')),
  );
  return {
    origin,
    url,
    close: () => new Promise<void>((resolve) => server.close(() => resolve())),
  };
}

/** The parser module as the shell's asset table holds it ("/assets/markdown-<hash>.wasm"). */
export function builtMarkdownWasmPath(): string {
  const name = readdirSync(path.join(CLIENT_DIST, 'assets')).find((f) =>
    /^markdown-[0-9a-f]{16}\.wasm$/.test(f),
  );
  if (!name) throw new Error('the client build has no Markdown parser module');
  return `/assets/${name}`;
}
