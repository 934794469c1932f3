import { readFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { Plugin } from 'vite';
import {
  SANDBOX_CONTENT_SECURITY_POLICY,
  SANDBOX_PAGE_ASSET,
} from '../content/sandbox/sandboxPolicy.ts';

/** Port of the development server's sandbox origin (the app's is 8081). */
export const DEV_SANDBOX_PORT = 8082;

/**
 * The page that runs agent-made HTML: a blank document whose one inline script takes the page's
 * HTML from the framing app. Its policy travels as the response header where the server sets it,
 * and as an element here for servers that do not.
 */
export function renderSandboxPage(bootstrapFile: string): string {
  const bootstrap = readFileSync(bootstrapFile, 'utf8').replace(/<\/script/gi, '<\\/script');
  return (
    '<!doctype html><html><head><meta charset="utf-8">' +
    `<meta http-equiv="Content-Security-Policy" content="${SANDBOX_CONTENT_SECURITY_POLICY.replace(/"/g, '&quot;')}">` +
    `<title>HTML Preview</title></head><body><script>${bootstrap}</script></body></html>`
  );
}

/** Headers a server of the sandbox page sends with it. */
export const SANDBOX_PAGE_HEADERS: Readonly<Record<string, string>> = {
  'Content-Type': 'text/html; charset=utf-8',
  'Content-Security-Policy': SANDBOX_CONTENT_SECURITY_POLICY,
  'Cache-Control': 'no-cache',
  'X-Content-Type-Options': 'nosniff',
};

/** Serves the sandbox page at "/" + its asset path on a loopback port; 404 for anything else. */
export async function serveSandboxPage(
  page: () => string,
  port = 0,
): Promise<{ origin: string; url: string; server: Server }> {
  const server = createServer((req, res) => {
    const path = new URL(req.url ?? '/', 'http://x').pathname;
    if (path !== `/${SANDBOX_PAGE_ASSET}`) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
      return;
    }
    res.writeHead(200, SANDBOX_PAGE_HEADERS).end(page());
  });
  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', resolve);
  });
  const origin = `http://127.0.0.1:${(server.address() as { port: number }).port}`;
  return { origin, url: `${origin}/${SANDBOX_PAGE_ASSET}`, server };
}

/**
 * Emits the sandbox page into the build (the desktop shell serves it under its sandbox scheme; a
 * web deployment from another origin named by `htmlSandboxUrl`). The development server serves
 * it on a second port, a different origin from the app's, and points the app at it.
 */
export function sandboxPagePlugin(options: { bootstrapFile: string }): Plugin {
  let devServer: Server | undefined;
  return {
    name: 'nimbrel-sandbox-page',
    config(_config, { command }) {
      if (command === 'serve' && !process.env.VITEST) {
        process.env.VITE_NIMBREL_HTML_SANDBOX_URL ??=
          `http://127.0.0.1:${DEV_SANDBOX_PORT}/${SANDBOX_PAGE_ASSET}`;
      }
    },
    async configureServer(server) {
      if (process.env.VITEST) return;
      const started = await serveSandboxPage(
        () => renderSandboxPage(options.bootstrapFile),
        DEV_SANDBOX_PORT,
      ).catch((error: unknown) => {
        server.config.logger.warn(`HTML previews are off: no sandbox origin (${String(error)})`);
        return undefined;
      });
      devServer = started?.server;
      server.httpServer?.once('close', () => devServer?.close());
    },
    generateBundle() {
      this.addWatchFile(options.bootstrapFile);
      this.emitFile({
        type: 'asset',
        fileName: SANDBOX_PAGE_ASSET,
        source: renderSandboxPage(options.bootstrapFile),
      });
    },
  };
}
