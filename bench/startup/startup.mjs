// Start-up and memory of the desktop shell against the bare engine (MiniBrowser) loading the same
// built client from a loopback HTTP server. Both are launched through WebKitWebDriver, so both pay
// the same driver overhead; the clock runs from the session request until the sign-in gate is drawn.
// Run inside a display and a session bus: `xvfb-run -a dbus-run-session -- node bench/startup/startup.mjs`.
import { spawn, execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, readdirSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const SHELL = process.env.NIMBREL_SHELL_BIN ?? path.join(ROOT, 'build/bin/nimbrel');
const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const DIST = path.join(ROOT, 'build/client');
const RUNS = Number(process.env.RUNS ?? 7);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function wd(base, method, p, body) {
  const res = await fetch(base + p, {
    method,
    headers: body ? { 'Content-Type': 'application/json' } : {},
    body: body ? JSON.stringify(body) : undefined,
  });
  const json = await res.json();
  if (!res.ok) throw new Error(JSON.stringify(json.value));
  return json.value;
}

function serve() {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2', '.png': 'image/png', '.ico': 'image/vnd.microsoft.icon', '.json': 'application/json' };
  const read = (k) => readFile(path.join(DIST, k)).then((b) => ({ k, b }), () => undefined);
  const server = createServer(async (req, res) => {
    let p = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (p === '/') p = '/index.html';
    const hit = (await read(p)) ?? (await read(p + '.html')) ?? (await read(p + '/index.html')) ?? (await read('/index.html'));
    res.writeHead(200, { 'Content-Type': types[path.extname(hit.k)] ?? 'application/octet-stream' });
    res.end(hit.b);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function descendants(pid) {
  const kids = new Map();
  for (const d of readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!kids.has(ppid)) kids.set(ppid, []);
      kids.get(ppid).push(Number(d));
    } catch {}
  }
  const out = [];
  const walk = (p) => (kids.get(p) ?? []).forEach((c) => { out.push(c); walk(c); });
  walk(pid);
  return out;
}

function pssKiB(pid) {
  try {
    const m = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+)/m);
    return m ? Number(m[1]) : 0;
  } catch {
    return 0;
  }
}

async function once(binary, url) {
  const dataHome = mkdtempSync(path.join(os.tmpdir(), 'nimbrel-bench-'));
  const port = 4444 + Math.floor(Math.random() * 1000);
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: { ...process.env, XDG_DATA_HOME: dataHome, XDG_CACHE_HOME: path.join(dataHome, 'c'), NO_AT_BRIDGE: '1', AT_SPI_BUS_ADDRESS: 'unix:path=/nonexistent' },
    stdio: 'ignore',
  });
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 100; i++) {
    try { if ((await fetch(base + '/status')).ok) break; } catch {}
    await sleep(50);
  }
  const name = binary === SHELL ? 'nimbrel' : 'MiniBrowser';
  const t0 = performance.now();
  const s = await wd(base, 'POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation'] }, ...(name === 'nimbrel' ? { browserName: 'nimbrel' } : {}) } },
  });
  const sid = s.sessionId;
  if (url) await wd(base, 'POST', `/session/${sid}/url`, { url });
  for (;;) {
    const drawn = await wd(base, 'POST', `/session/${sid}/execute/sync`, { script: 'return !!document.querySelector(\'[data-testid="login-screen"]\')', args: [] }).catch(() => false);
    if (drawn) break;
    if (performance.now() - t0 > 30000) throw new Error(`${name}: gate not drawn in 30 s`);
    await sleep(5);
  }
  const ms = performance.now() - t0;
  await sleep(1000); // let the processes settle before reading memory
  const procs = descendants(driver.pid).map((p) => ({ p, comm: readFileSync(`/proc/${p}/comm`, 'utf8').trim(), pss: pssKiB(p) }));
  const kib = procs.filter((x) => /nimbrel|MiniBrowser|WebKitWebProces|WebKitNetworkPr/.test(x.comm)).reduce((a, x) => a + x.pss, 0);
  await wd(base, 'DELETE', `/session/${sid}`).catch(() => {});
  driver.kill('SIGTERM');
  await sleep(300);
  leftovers.push(dataHome); // removed at the end, once the web processes have gone
  return { ms, mib: kib / 1024 };
}

const leftovers = [];
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

const server = await serve();
const url = `http://127.0.0.1:${server.address().port}/`;
const results = { nimbrel: [], MiniBrowser: [] };
// Interleave the two so drift on a shared machine hits both alike.
await once(SHELL); // warm the page cache
await once(MINIBROWSER, url);
for (let i = 0; i < RUNS; i++) {
  results.nimbrel.push(await once(SHELL));
  results.MiniBrowser.push(await once(MINIBROWSER, url));
}
server.close();
await sleep(1000);
for (const dir of leftovers) rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
const row = (k) => {
  const ms = median(results[k].map((r) => r.ms));
  const mib = median(results[k].map((r) => r.mib));
  return { ms, mib };
};
const a = row('nimbrel');
const b = row('MiniBrowser');
console.log(`| | session request → sign-in gate drawn (median of ${RUNS}) | PSS shell + web + network (median) |`);
console.log('|---|---|---|');
console.log(`| nimbrel (embedded assets) | ${a.ms.toFixed(0)} ms | ${a.mib.toFixed(1)} MiB |`);
console.log(`| MiniBrowser (loopback HTTP) | ${b.ms.toFixed(0)} ms | ${b.mib.toFixed(1)} MiB |`);
console.log(`| ratio | ${(a.ms / b.ms).toFixed(2)} | ${(a.mib / b.mib).toFixed(2)} |`);
