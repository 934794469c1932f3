// The thread list of the production build in headless Chromium against the stand-in's large data
// set (2,000 rooms, 200,000 messages, one person): the first rows drawn after the list's answer,
// and frame intervals while scrolling down the list with the wheel (its pages load as it goes).
//
// "First rows" runs from the Resource Timing `responseEnd` of the last answer in before the rows
// (the list waits for its rooms, the unread counts and the filters it merges) to the frame after
// the first room row is in the list (cold opens of `/r`, persisted query cache cleared).
// Needs build/client and build/bin/nimbrel-service:
//   node bench/client/sidebar-lists.mjs        (RUNS=7 opens, SCROLL_MS=8000 of scrolling)
import { median, percentile, recordFrames, signIn, sleep, startWebStack } from './webStack.mjs';

const RUNS = Number(process.env.RUNS ?? 7);
const SCROLL_MS = Number(process.env.SCROLL_MS ?? 8000);
const LIST = '[data-testid="thread-folder"]';
const ROW = `${LIST} [data-testid="room-row"]`;

// Seeding the large data set takes a while on a shared machine.
const stack = await startWebStack('sidebar', ['--seed', 'large'], { startupMs: 600_000 });
const { site, browser } = stack;
const serviceOrigin = stack.service.origin;
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  await page.addInitScript((row) => {
    // Cold opens: the app writes its query cache again as the previous page goes, so the cache
    // is cleared here, before the app's scripts run, rather than from the page before.
    if (localStorage.getItem('bench-cold')) localStorage.removeItem('nimbrel-rq-cache');
    new MutationObserver((_, observer) => {
      if (!document.querySelector(row)) return;
      observer.disconnect();
      window.__firstRowCommitted = performance.now();
      requestAnimationFrame(() => setTimeout(() => (window.__firstRowFrame = performance.now())));
    }).observe(document, { subtree: true, childList: true });
  }, ROW);
  await signIn(page, site.origin, serviceOrigin, 'bulk@example.test');

  const firstRows = [];
  const committed = [];
  const fromThreads = [];
  await page.evaluate(() => localStorage.setItem('bench-cold', '1'));
  for (let run = 0; run < RUNS; run++) {
    await page.goto(`${site.origin}/r`);
    await page.waitForFunction(() => window.__firstRowFrame !== undefined, null, { timeout: 60_000 });
    // The list draws once it has its rooms and what it shows about them (the unread counts, the
    // other filters it merges): timed from the last answer in before the rows, and from the first
    // thread list answer.
    const figure = await page.evaluate(() => {
      const answers = performance.getEntriesByType('resource').filter((e) => e.name.includes('/api/'));
      const threads = answers.find((e) => e.name.includes('/channels/threads'));
      const lastBefore = Math.max(
        ...answers.map((e) => e.responseEnd).filter((end) => end <= window.__firstRowCommitted),
      );
      return threads
        ? {
            frame: window.__firstRowFrame - lastBefore,
            commit: window.__firstRowCommitted - lastBefore,
            fromThreads: window.__firstRowFrame - threads.responseEnd,
          }
        : undefined;
    });
    if (process.env.DEBUG) {
      console.log(await page.evaluate(() => JSON.stringify({ row: window.__firstRowCommitted, res: performance.getEntriesByType('resource').filter((e) => e.name.includes('/api/')).map((e) => [e.name.replace(/^.*\/api\//, '').slice(0, 70), Math.round(e.startTime), Math.round(e.responseEnd)]) })));
    }
    if (figure) {
      firstRows.push(figure.frame);
      committed.push(figure.commit);
      fromThreads.push(figure.fromThreads);
    }
  }

  await page.evaluate(() => localStorage.removeItem('bench-cold'));

  // Scrolling down the list with the wheel; frames recorded in the page.
  await page.locator(ROW).first().waitFor();
  const scroller = page.locator(`${LIST} [data-virtuoso-scroller="true"]`);
  const frames = await recordFrames(page, scroller);
  let rowsMost = 0;
  const scrollStart = Date.now();
  while (Date.now() - scrollStart < SCROLL_MS) {
    await page.mouse.wheel(0, 400);
    await sleep(16);
    rowsMost = Math.max(rowsMost, await page.locator(ROW).count());
  }
  const intervals = await frames.stop();
  const reached = await scroller.evaluate((el) => el.scrollTop);
  const pages = await page.evaluate(
    () => performance.getEntriesByType('resource').filter((e) => e.name.includes('/channels/threads')).length,
  );

  console.log(`Chromium ${browser.version()} (headless), 1280×900`);
  console.log('| Measure | Figure |');
  console.log('|---|---|');
  console.log(
    `| first rows after the last answer they wait for: frame drawn, median / max of ${firstRows.length} | ${median(firstRows).toFixed(1)} ms / ${Math.max(...firstRows).toFixed(1)} ms |`,
  );
  console.log(`| … rows committed to the page, median | ${median(committed).toFixed(1)} ms |`);
  console.log(`| first rows after the first thread list answer (frame drawn), median | ${median(fromThreads).toFixed(1)} ms |`);
  console.log(
    `| scrolling down ${(SCROLL_MS / 1000).toFixed(0)} s (to ${Math.round(reached)} px, thread list requests in the last page load: ${pages}): frame interval p50 / p95 / max (${intervals.length} frames) | ${median(intervals).toFixed(1)} ms / ${percentile(intervals, 95).toFixed(1)} ms / ${Math.max(...intervals).toFixed(1)} ms |`,
  );
  console.log(`| frames per second while scrolling (mean) | ${(1000 / (intervals.reduce((a, b) => a + b, 0) / intervals.length)).toFixed(1)} |`);
  console.log(`| room rows in the page while scrolling, most | ${rowsMost} |`);
} finally {
  await stack.close();
}
