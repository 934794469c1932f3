import { readdirSync } from 'node:fs';
import path from 'node:path';
import { renderSandboxPage, serveSandboxPage } from '../../client/build/sandboxPagePlugin';
import { CLIENT_DIST, ROOT } from './paths';

export { buildContentHarness, serveContentHarness } from '../web/content-harness/build.mjs';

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
