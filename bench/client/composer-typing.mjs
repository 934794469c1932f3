// Keystroke to paint in the message box holding a long draft (10,000 characters, 20 mentions),
// in headless Chromium: the Event Timing duration of each key press (input to next paint, as the
// browser reports it from 16 ms up) and, per key, the time from the keydown's time stamp to the
// frame after it. Also counts the draft writes during the typing burst, and the main thread's
// CPU time per key (the browser's own task accounting in thread ticks), which the machine's other
// load does not inflate the way it inflates the wall-clock figures.
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBenchChromium, serveFiles } from './loopback.mjs';
import { build } from 'vite';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const HARNESS = path.join(ROOT, 'e2e/web/composer-harness');
const KEYS = 120;
const KEY_GAP_MS = 40;

function draftText() {
  const mention = (i) => `{@}[Person ${i}](user-${i})`;
  let text = '';
  for (let i = 0; i < 20; i++) text += `${'lorem ipsum dolor sit amet '.repeat(18)}${mention(i)} `;
  return text.padEnd(10_000, 'x ');
}

const out = mkdtempSync(path.join(os.tmpdir(), 'composer-bench-'));
try {
  await build({
    configFile: false,
    root: HARNESS,
    logLevel: 'warn',
    publicDir: false,
    build: { outDir: out, emptyOutDir: true, target: 'es2022' },
  });
  const site = await serveFiles((url) => path.join(out, url === '/' ? 'index.html' : url));
  const browser = await launchBenchChromium();
  try {
    const page = await browser.newPage({ viewport: { width: 1000, height: 800 } });
    await page.addInitScript(
      (drafts) => {
        localStorage.setItem('me:drafts', JSON.stringify(drafts));
        const set = Storage.prototype.setItem;
        globalThis.draftWrites = 0;
        Storage.prototype.setItem = function (key, value) {
          if (key === 'me:drafts') globalThis.draftWrites++;
          return set.call(this, key, value);
        };
        globalThis.eventDurations = [];
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) {
            if (entry.name === 'keydown') globalThis.eventDurations.push(entry.duration);
          }
        }).observe({ type: 'event', durationThreshold: 16, buffered: true });
        globalThis.keyToFrame = [];
        addEventListener(
          'keydown',
          (event) => {
            const start = event.timeStamp;
            requestAnimationFrame(() =>
              setTimeout(() => globalThis.keyToFrame.push(performance.now() - start)),
            );
          },
          true,
        );
      },
      { 'room-1:root': { message: process.env.EMPTY_DRAFT ? '' : draftText(), attachments: {} } },
    );
    await page.goto(`${site.origin}/`);
    const field = page.getByTestId('composer-input');
    await field.click();
    await page.keyboard.press('Control+End');
    await page.waitForTimeout(500);
    const writesBefore = await page.evaluate(() => globalThis.draftWrites);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
    const taskMs = async () => {
      const { metrics } = await cdp.send('Performance.getMetrics');
      return metrics.find((m) => m.name === 'TaskDuration').value * 1000;
    };
    const cpuBefore = await taskMs();
    await page.keyboard.type('a'.repeat(KEYS), { delay: KEY_GAP_MS });
    await page.waitForTimeout(1000);
    const cpuPerKey = ((await taskMs()) - cpuBefore) / KEYS;
    const result = await page.evaluate(() => ({
      writes: globalThis.draftWrites,
      events: globalThis.eventDurations,
      frames: globalThis.keyToFrame.slice(-120),
      length: document.querySelector('[data-testid="composer-input"]').innerText.length,
    }));
    const sorted = [...result.frames].sort((a, b) => a - b);
    const pct = (p) =>
      sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))].toFixed(1);
    console.log(
      `Chromium ${browser.version()} (headless), field holding ${result.length} characters`,
    );
    console.log(
      '| keys | key→frame median | p95 | max | Event Timing ≥16 ms | main-thread CPU per key | draft writes |',
    );
    console.log(
      '| ---- | ---------------- | --- | --- | ------------------- | ----------------------- | ------------ |',
    );
    console.log(
      `| ${sorted.length} | ${pct(0.5)} ms | ${pct(0.95)} ms | ${sorted.at(-1).toFixed(1)} ms | ${result.events.length} (max ${Math.max(0, ...result.events).toFixed(0)} ms) | ${cpuPerKey.toFixed(2)} ms | ${result.writes - writesBefore} |`,
    );
  } finally {
    await browser.close();
    site.close();
  }
} finally {
  rmSync(out, { recursive: true, force: true });
}
