import { createServer, type Server } from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { build } from 'vite';

/** Bundles a harness page (an index.html with its module script) into `outDir`. */
export async function buildHarness(root: string, outDir: string): Promise<void> {
  await build({
    configFile: false,
    root,
    logLevel: 'warn',
    publicDir: false,
    build: { outDir, emptyOutDir: true, target: 'es2022', modulePreload: { polyfill: false } },
  });
}

/**
 * Serves a built harness page on a free loopback port, with the run-time settings the shell
 * would place on the page set before any script.
 */
export async function serveHarness(outDir: string, runtimeEnv: () => Record<string, string>) {
  const server: Server = createServer((req, res) => {
    void (async () => {
      const rel = new URL(req.url ?? '/', 'http://x').pathname;
      const file = path.join(outDir, rel === '/' ? 'index.html' : rel);
      if (!file.startsWith(outDir + path.sep)) return void res.writeHead(404).end();
      const bytes = await readFile(file).catch(() => undefined);
      if (!bytes) return void res.writeHead(404).end();
      if (file.endsWith('.html')) {
        const script = `<script>window.__RUNTIME_ENV__=${JSON.stringify(runtimeEnv())}</script>`;
        res.writeHead(200, { 'Content-Type': 'text/html' });
        return void res.end(bytes.toString('utf8').replace('<head>', `<head>${script}`));
      }
      const type = file.endsWith('.css') ? 'text/css' : 'text/javascript';
      res.writeHead(200, { 'Content-Type': type });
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
