import { createServer, type Server } from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { CLIENT_DIST } from './paths';

const TYPES: Record<string, string> = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.css': 'text/css',
  '.json': 'application/json',
  '.ico': 'image/vnd.microsoft.icon',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
  '.wasm': 'application/wasm',
};

/**
 * Serves the web build the way the shell's asset table does (exact path, then ".html", then
 * "/index.html", then the entry page), so the web build and the desktop build resolve routes alike.
 */
export async function serveClient(
  runtimeEnv?: () => Record<string, string>,
): Promise<{ origin: string; close: () => Promise<void> }> {
  const read = async (key: string) => {
    const file = path.join(CLIENT_DIST, key);
    if (!file.startsWith(CLIENT_DIST + path.sep)) return undefined;
    return readFile(file).then(
      (bytes) => ({ key, bytes }),
      () => undefined,
    );
  };
  const server: Server = createServer((req, res) => {
    void (async () => {
      let p = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
      if (p === '' || p === '/') p = '/index.html';
      const hit =
        (await read(p)) ??
        (await read(p + '.html')) ??
        (await read(p + '/index.html')) ??
        (await read('/index.html'));
      if (!hit) {
        res.writeHead(500).end('client build missing');
        return;
      }
      let body = hit.bytes;
      // The web build's stand-in for the shell's run-time settings: the same global, set first.
      if (runtimeEnv && hit.key.endsWith('.html')) {
        const script = `<script>window.__RUNTIME_ENV__=${JSON.stringify(runtimeEnv())}</script>`;
        body = Buffer.from(body.toString('utf8').replace('<head>', `<head>${script}`));
      }
      res.writeHead(200, {
        'Content-Type': TYPES[path.extname(hit.key)] ?? 'application/octet-stream',
      });
      res.end(body);
    })();
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as { port: number };
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
