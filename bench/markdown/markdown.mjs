// Markdown parsing: parseMarkdown (text in, decoded element tree out) against markdown-it's parse
// (token array), and the WebAssembly parse step alone, in Node and in headless Chromium, on a
// 20 kB agent answer, a 1 MB document and the answer's 500 growing prefixes (a streamed answer
// re-parsed on every chunk); and the parser chunk's size. Native md4c runs in Google Benchmark
// (bench_markdown_native). Prints Markdown for docs/performance.md.
//
// The machine is shared, so besides wall-clock time each figure is also taken from CPU time:
// the Node process's, and Chromium's main-thread time (DevTools "ThreadTime").
//   node bench/markdown/markdown.mjs
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { bundleClientModules, ROOT } from '../client/bundle.mjs';
import { launchBenchChromium, serveFiles } from '../client/loopback.mjs';

const MARKDOWN = path.join(ROOT, 'client/content/markdown');
const ANSWER = readFileSync(path.join(MARKDOWN, 'testing/fixtures/agent-answer.md'), 'utf8');
const WASM = path.join(ROOT, 'build/markdown/markdown.wasm');
const ROUNDS = 7;
const MIN_ROUND_MS = 150;
// Engines compile WebAssembly functions on first call and optimise hot code only after many
// calls: warm each subject up for this long (and at least WARM_UP_RUNS runs) before timing.
const WARM_UP_MS = 1500;
const WARM_UP_RUNS = 200;

// What client/build/markdownWasmPlugin.ts does in a production build: the module as an asset
// under its content-hash name, its address as `virtual:markdown-wasm` (the client build has
// already compiled it).
const wasmAsset = {
  name: 'markdown-wasm',
  resolveId: (id) => (id === 'virtual:markdown-wasm' ? '\0markdown-wasm' : null),
  load(id) {
    if (id !== '\0markdown-wasm') return null;
    const ref = this.emitFile({ type: 'asset', name: 'markdown.wasm', source: readFileSync(WASM) });
    return `export default import.meta.ROLLUP_FILE_URL_${ref};`;
  },
};

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/**
 * Times every subject on every workload. `run(w, s, n)` runs n times and returns wall ms;
 * `cpu()` reads the runtime's CPU clock in ms.
 */
async function measure(workloads, subjects, run, cpu) {
  const results = [];
  for (let w = 0; w < workloads.length; w++) {
    for (let s = 0; s < subjects.length; s++) {
      let warmed = 0;
      let runs = 0;
      while ((warmed < WARM_UP_MS || runs < WARM_UP_RUNS) && warmed < 4 * WARM_UP_MS) {
        warmed += await run(w, s, 1);
        runs++;
      }
      let perRound = 1;
      while ((await run(w, s, perRound)) < MIN_ROUND_MS) perRound *= 2;
      const wall = [];
      const cpuTimes = [];
      for (let r = 0; r < ROUNDS; r++) {
        const c = await cpu();
        wall.push((await run(w, s, perRound)) / perRound);
        cpuTimes.push(((await cpu()) - c) / perRound);
      }
      results.push({
        workload: workloads[w],
        subject: subjects[s],
        ms: median(wall),
        cpuMs: median(cpuTimes),
      });
    }
  }
  return results;
}

function table(title, results) {
  console.log(`\n### ${title}\n`);
  console.log(
    '| workload | subject | ms per run | MB/s | CPU ms per run | CPU MB/s | vs markdown-it (CPU) |',
  );
  console.log('|---|---|---:|---:|---:|---:|---:|');
  for (const r of results) {
    const mdit = results.find(
      (x) => x.workload.name === r.workload.name && x.subject.startsWith('markdown-it'),
    );
    const mb = (ms) => (r.workload.chars / ms / 1000).toFixed(1);
    console.log(
      `| ${r.workload.name} | ${r.subject} | ${r.ms.toFixed(3)} | ${mb(r.ms)} | ${r.cpuMs.toFixed(3)} | ` +
        `${mb(r.cpuMs)} | ${(mdit.cpuMs / r.cpuMs).toFixed(1)}× |`,
    );
  }
}

const out = mkdtempSync(path.join(os.tmpdir(), 'nimbrel-md-bench-'));
try {
  // The harness with the parser and markdown-it (kept on disk for Chromium), and the parser chunk
  // as the client build makes it: the loader's chunk and the module.
  const { harness } = await bundleClientModules(
    { harness: 'bench/markdown/harness.ts' },
    { plugins: [wasmAsset], outDir: path.join(out, 'harness') },
  );
  await bundleClientModules(
    { parserChunk: 'client/content/markdown/parserChunk.ts' },
    { plugins: [wasmAsset], outDir: path.join(out, 'chunk') },
  );
  const sizes = readdirSync(path.join(out, 'chunk'), { recursive: true })
    .filter((f) => /\.(js|wasm)$/.test(f))
    .map((f) => {
      const bytes = readFileSync(path.join(out, 'chunk', f));
      const file = path.basename(f).replace(/-[0-9A-Za-z_]{8,}(?=\.)/, '');
      return { file, raw: bytes.length, gz: gzipSync(bytes, { level: 9 }).length };
    });

  console.log('## Markdown parser');
  console.log(
    `\nAgent answer: ${ANSWER.length} characters; the 1 MB document repeats it. Load average at start: ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores.`,
  );
  console.log('\n### Parser chunk\n');
  console.log('| file | raw | gzip -9 |');
  console.log('|---|---:|---:|');
  for (const s of sizes)
    console.log(`| ${s.file} | ${(s.raw / 1024).toFixed(1)} kB | ${(s.gz / 1024).toFixed(1)} kB |`);
  console.log(`| together | | ${(sizes.reduce((n, s) => n + s.gz, 0) / 1024).toFixed(1)} kB |`);

  const wasm = readFileSync(WASM);
  const bench = harness.createBench(wasm, ANSWER);
  const nodeCpu = () => {
    const u = process.cpuUsage();
    return (u.user + u.system) / 1000;
  };
  table(
    `Node ${process.version}`,
    await measure(bench.workloads, harness.SUBJECTS, (w, s, n) => bench.run(w, s, n), nodeCpu),
  );

  // Chromium: the same harness from a loopback origin.
  writeFileSync(path.join(out, 'harness', 'index.html'), '<!doctype html><title>bench</title>');
  const site = await serveFiles((url) =>
    url === '/markdown.wasm' ? WASM : path.join(out, 'harness', url === '/' ? 'index.html' : url),
  );
  const browser = await launchBenchChromium();
  try {
    const page = await browser.newPage();
    await page.goto(`${site.origin}/`);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
    const threadMs = async () => {
      const { metrics } = await cdp.send('Performance.getMetrics');
      return metrics.find((m) => m.name === 'ThreadTime').value * 1000;
    };
    const names = await page.evaluate(async (answer) => {
      const harness = await import('/harness.js');
      const wasm = await (await fetch('/markdown.wasm')).arrayBuffer();
      globalThis.bench = harness.createBench(wasm, answer);
      return { workloads: globalThis.bench.workloads, subjects: [...harness.SUBJECTS] };
    }, ANSWER);
    const results = await measure(
      names.workloads,
      names.subjects,
      (w, s, n) => page.evaluate(([w, s, n]) => globalThis.bench.run(w, s, n), [w, s, n]),
      threadMs,
    );
    table(`Chromium ${browser.version()} (headless)`, results);
  } finally {
    await browser.close();
    site.close();
  }
} finally {
  rmSync(out, { recursive: true, force: true });
}
