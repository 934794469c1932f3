// Streaming an agent answer into the real message-text view in Chromium (production build): the
// 20 kB answer in 500 whole-answer chunks, one per animation frame, against one render of the
// final answer. Times are the main thread's CPU time from the browser's own task accounting (CDP
// Performance.getMetrics TaskDuration in thread ticks), so that other work on a shared machine
// does not count; per chunk, the CPU time of the task that draws and lays it out (wall time in
// the page is printed beside it). Prints Markdown for docs/performance.md.
//   node bench/client/content-streaming.mjs
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import {
  buildContentHarness,
  serveContentHarness,
} from '../../e2e/web/content-harness/build.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const ANSWER = readFileSync(
  path.join(ROOT, 'client/content/markdown/testing/fixtures/agent-answer.md'),
  'utf8',
);
const CHUNKS = 500;
const RUNS = 3;
const chunks = Array.from({ length: CHUNKS }, (_, i) =>
  ANSWER.slice(0, Math.ceil(((i + 1) * ANSWER.length) / CHUNKS)),
);
// Same shape, other text: warms the engine's code paths without filling the view's caches.
const WARM_UP = ANSWER.replace(/[a-z]/g, (c) => c.toUpperCase());

const out = mkdtempSync(path.join(os.tmpdir(), 'nimbrel-content-bench-'));
await buildContentHarness(out);
const site = await serveContentHarness(out, '');
const browser = await chromium.launch({
  executablePath: '/usr/lib/chromium/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
});

/** A fresh page with the parser and renderers loaded and warmed, and a way to read task time. */
async function freshPage() {
  const page = await browser.newPage({ viewport: { width: 900, height: 1000 } });
  await page.goto(`${site.origin}/`);
  await page.evaluate(async (warmUp) => {
    await window.contentHarness.loadParser('/markdown.wasm');
    await window.contentHarness.preloadRenderers();
    window.contentHarness.renderOnce(warmUp);
    window.contentHarness.clear();
  }, WARM_UP);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
  const taskMs = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value * 1000;
  };
  const frames = (n) =>
    page.evaluate(
      (count) =>
        new Promise((resolve) => {
          const step = (left) => (left === 0 ? resolve() : requestAnimationFrame(() => step(left - 1)));
          step(count);
        }),
      n,
    );
  return { page, taskMs, frames };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.ceil((p / 100) * xs.length) - 1];

const single = [];
const streamed = [];
for (let run = 0; run < RUNS; run++) {
  {
    const { page, taskMs, frames } = await freshPage();
    await frames(2);
    const before = await taskMs();
    const inPage = await page.evaluate((a) => window.contentHarness.renderOnce(a), ANSWER);
    await frames(2);
    single.push({ task: (await taskMs()) - before, inPage });
    await page.close();
  }
  {
    const { page, taskMs, frames } = await freshPage();
    // The idle cost of the same number of frames, to leave out of the stream's total.
    const idleBefore = await taskMs();
    // Each step below is a call into the page between two readings; so is each idle step.
    for (let i = 0; i < CHUNKS; i++) {
      await taskMs();
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
      await taskMs();
    }
    const idle = (await taskMs()) - idleBefore;
    // The chunks go into the page first: handing each over would time the driver's copying.
    await page.evaluate((c) => {
      window.benchChunks = c;
    }, chunks);
    const before = await taskMs();
    const perChunk = [];
    const wall = [];
    for (let i = 0; i < CHUNKS; i++) {
      const chunkBefore = await taskMs();
      wall.push(
        await page.evaluate(
          ([index, count]) =>
            window.contentHarness.streamStep(window.benchChunks[index], index < count - 1),
          [i, CHUNKS],
        ),
      );
      perChunk.push((await taskMs()) - chunkBefore);
    }
    await frames(2);
    streamed.push({ task: (await taskMs()) - before - idle, perChunk, wall });
    await page.close();
  }
}
await browser.close();
await site.close();
rmSync(out, { recursive: true, force: true });

const oneRender = median(single.map((s) => s.task));
const streamTotal = median(streamed.map((s) => s.task));
const allChunks = streamed.flatMap((s) => s.perChunk);
const allWall = streamed.flatMap((s) => s.wall);
console.log(`| Measure, main-thread CPU time (median of ${RUNS} fresh pages) | Value |`);
console.log('|---|---:|');
console.log(`| One render of the final answer (${ANSWER.length} characters) | ${oneRender.toFixed(1)} ms |`);
console.log(`| … its drawing and layout, wall time in the page | ${median(single.map((s) => s.inPage)).toFixed(1)} ms |`);
console.log(`| Streaming it in ${CHUNKS} chunks (idle frames subtracted) | ${streamTotal.toFixed(1)} ms |`);
console.log(`| Ratio, streaming to one render (limit 5) | ${(streamTotal / oneRender).toFixed(2)} |`);
console.log(`| Per chunk, median | ${median(allChunks).toFixed(2)} ms |`);
console.log(`| Per chunk, p95 (limit 4 ms) | ${percentile(allChunks, 95).toFixed(2)} ms |`);
console.log(`| Per chunk, max | ${Math.max(...allChunks).toFixed(2)} ms |`);
console.log(`| Per chunk, p95 wall time in the page (machine load included) | ${percentile(allWall, 95).toFixed(2)} ms |`);
