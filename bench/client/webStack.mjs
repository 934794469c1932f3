// The web stack the browser benchmarks drive: the production client build served on a loopback
// port with its run-time settings, the stand-in service in test mode, Chromium, and a sign-in
// through the stand-in's provider page. Needs build/client and build/bin/nimbrel-service.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const DIST = path.join(ROOT, 'build/client');
const SERVICE = path.join(ROOT, 'build/bin/nimbrel-service');

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
export const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
export const median = (values) => percentile(values, 50);

/** Starts the stand-in on a free loopback port; `extraArgs` such as `['--seed', 'large']`. */
export async function startService(dataDir, allowOrigin, extraArgs = [], { startupMs = 30_000 } = {}) {
  const proc = spawn(SERVICE, ['--listen', '127.0.0.1:0', '--data', dataDir, '--test-mode', '--allow-origin', allowOrigin, ...extraArgs], { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  proc.stdout.on('data', (d) => (out += d));
  proc.stderr.on('data', (d) => (out += d));
  for (let waited = 0; waited < startupMs; waited += 100) {
    const origin = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(out)?.[1];
    if (origin) return { origin, proc };
    if (proc.exitCode !== null) break;
    await sleep(100);
  }
  proc.kill();
  throw new Error(`the stand-in did not start:\n${out}`);
}

/** Serves the client build with `runtimeEnv()` as its run-time settings. */
export async function serveClient(runtimeEnv) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2', '.png': 'image/png', '.ico': 'image/vnd.microsoft.icon', '.json': 'application/json', '.wasm': 'application/wasm', '.svg': 'image/svg+xml' };
  const read = (k) => readFile(path.join(DIST, k)).then((b) => ({ k, b }), () => undefined);
  const server = createServer(async (req, res) => {
    let p = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (p === '/') p = '/index.html';
    const hit = (await read(p)) ?? (await read(p + '.html')) ?? (await read(p + '/index.html')) ?? (await read('/index.html'));
    let body = hit.b;
    if (hit.k.endsWith('.html')) {
      body = Buffer.from(body.toString('utf8').replace('<head>', `<head><script>window.__RUNTIME_ENV__=${JSON.stringify(runtimeEnv())}</script>`));
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(hit.k)] ?? 'application/octet-stream' });
    res.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, origin: `http://127.0.0.1:${server.address().port}` };
}

export function launchChromium() {
  return chromium.launch({
    executablePath: '/usr/lib/chromium/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

/** CORS headers for answers a benchmark gives in the page in the service's place. */
export function corsHeaders(siteOrigin) {
  return {
    'access-control-allow-origin': siteOrigin,
    'access-control-allow-credentials': 'true',
    'access-control-allow-headers': 'authorization, content-type, cache-control, x-force-refresh',
    'access-control-allow-methods': 'GET, POST, PUT, PATCH, DELETE, OPTIONS',
  };
}

/** Signs in through the stand-in's provider page, as a person would. */
export async function signIn(page, siteOrigin, serviceOrigin, email) {
  await page.goto(`${siteOrigin}/`);
  await page.getByTestId('login-email').click({ timeout: 30_000 });
  await page.waitForURL(`${serviceOrigin}/authorize?**`);
  await page.locator('input[name="email"]').fill(email);
  await page.getByRole('button', { name: 'Continue' }).click();
  await page.getByTestId('signed-in-area').waitFor({ timeout: 30_000 });
}

/** The main thread's CPU time so far (ms), from the browser's task accounting in thread ticks. */
export async function mainThreadClock(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  return async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value * 1000;
  };
}

/**
 * The client build, the stand-in (with `serviceArgs`) and Chromium, started together; `close()`
 * stops all three and removes the stand-in's data folder.
 */
export async function startWebStack(name, serviceArgs = [], serviceOptions = {}) {
  const dataDir = mkdtempSync(path.join(os.tmpdir(), `nimbrel-bench-${name}-`));
  let serviceOrigin = '';
  const site = await serveClient(() => ({ apiUrl: serviceOrigin, auth0Domain: serviceOrigin }));
  const service = await startService(dataDir, site.origin, serviceArgs, serviceOptions);
  serviceOrigin = service.origin;
  const browser = await launchChromium();
  return {
    site,
    service,
    browser,
    close: async () => {
      await browser.close();
      site.server.close();
      service.proc.kill('SIGTERM');
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

/**
 * Puts the pointer over `scroller` (a locator) for the wheel and records every animation frame's
 * time in the page until `stop()`, which returns the intervals between frames.
 */
export async function recordFrames(page, scroller) {
  const box = await scroller.boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.evaluate(() => {
    window.__frames = [];
    const tick = (t) => {
      window.__frames.push(t);
      if (!window.__stopFrames) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  return {
    stop: async () => {
      const frames = await page.evaluate(() => {
        window.__stopFrames = true;
        return window.__frames;
      });
      return frames.slice(1).map((t, i) => t - frames[i]);
    },
  };
}
