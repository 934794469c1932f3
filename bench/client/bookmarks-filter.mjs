// Filtering the bookmarks screen of the production build in headless Chromium with 1,000
// bookmarks: per keystroke in its search box, the main thread's CPU time the key costs (the
// browser's task accounting in thread ticks, an idle stretch of the same length subtracted) and
// the wall time from the keydown to the last change of the list it causes.
//
// Sign-in is the stand-in's; the bookmark list is answered in the page from generated bookmarks.
// Needs build/client and build/bin/nimbrel-service:
//   node bench/client/bookmarks-filter.mjs   (SCREENSHOT=file.png saves the screen as first drawn)
import { corsHeaders, mainThreadClock, median, percentile, signIn, sleep, startWebStack } from './webStack.mjs';

const BOOKMARKS = 1_000;
const SETTLE_MS = 400;
// Typed one key at a time, then taken back: narrowing, widening, no match, and back to all.
const KEYS = [...'review', ...'zq', ...Array(8).fill('Backspace')];

const words = 'plan budget launch review design storage pricing team draft notes quarterly'.split(' ');
const people = ['Ann Lee', 'Bo Tran', 'Cy Park', 'Dee Moss', 'Eli Shaw'];
const sentence = (n, length) =>
  Array.from({ length }, (_, i) => words[(n * 7 + i * 3) % words.length]).join(' ') + '.';
const bookmarks = Array.from({ length: BOOKMARKS }, (_, n) => {
  const createdAt = new Date(Date.now() - n * 3_600_000).toISOString();
  const assistant = n % 4 === 0;
  return {
    id: `bm-${n}`,
    channel_id: `room-${n % 40}`,
    channel_name: `${words[n % words.length]} room ${n % 40}`,
    created_at: createdAt,
    message: {
      id: `m-${n}`,
      role: assistant ? 'assistant' : 'user',
      type: 'text',
      timestamp: createdAt,
      ...(assistant ? {} : { user_id: `u-${n % 5}`, user_name: people[n % 5] }),
      content: [{ type: 'text', text: sentence(n, 8 + ((n * 13) % 40)) }],
    },
  };
});

const stack = await startWebStack('bookmarks');
const { site, browser } = stack;
const serviceOrigin = stack.service.origin;
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  const cors = corsHeaders(site.origin);
  await page.route(
    (url) => url.origin === serviceOrigin && url.pathname.endsWith('/messages/bookmarks'),
    (route) =>
      route.request().method() === 'OPTIONS'
        ? route.fulfill({ status: 204, headers: cors })
        : route.fulfill({ status: 200, headers: cors, contentType: 'application/json', body: JSON.stringify({ bookmarks }) }),
  );
  await signIn(page, site.origin, serviceOrigin, 'bench-bookmarks@example.test');
  await page.goto(`${site.origin}/b`);
  await page.getByTestId('bookmark-row').first().waitFor({ timeout: 30_000 });
  const rowsDrawn = await page.getByTestId('bookmark-row').count();
  if (process.env.SCREENSHOT) await page.screenshot({ path: process.env.SCREENSHOT });
  const search = page.getByTestId('bookmarks-search');
  await search.click();
  await page.evaluate(() => {
    window.__lastChange = 0;
    new MutationObserver(() => {
      window.__lastChange = performance.now();
    }).observe(document.querySelector('[data-testid="bookmarks-screen"]'), {
      subtree: true,
      childList: true,
      characterData: true,
    });
    addEventListener('keydown', (event) => (window.__keyAt = event.timeStamp), true);
  });
  const clock = await mainThreadClock(page);

  // What the page costs while nothing happens, over the same stretch.
  const idle = [];
  for (let i = 0; i < 5; i++) {
    const before = await clock();
    await sleep(SETTLE_MS);
    idle.push((await clock()) - before);
  }
  const idleMs = median(idle);

  const cpu = [];
  const wall = [];
  const shown = [];
  for (const key of KEYS) {
    const before = await clock();
    await page.keyboard.press(key);
    await sleep(SETTLE_MS);
    cpu.push((await clock()) - before - idleMs);
    wall.push(await page.evaluate(() => Math.max(0, window.__lastChange - window.__keyAt)));
    shown.push(await page.getByTestId('bookmark-row').count());
  }

  console.log(`${BOOKMARKS} bookmarks, ${rowsDrawn} rows drawn at first; keys ${KEYS.map((k) => (k === 'Backspace' ? '⌫' : k)).join('')}`);
  console.log(`rows drawn after each key: ${shown.join(' ')}`);
  console.log('| per keystroke | median | p95 | max |');
  console.log('|---|---:|---:|---:|');
  const row = (name, xs) =>
    console.log(`| ${name} | ${median(xs).toFixed(1)} ms | ${percentile(xs, 95).toFixed(1)} ms | ${Math.max(...xs).toFixed(1)} ms |`);
  row('main-thread CPU (idle subtracted; goal ≤ 16 ms)', cpu);
  row('keydown → last change of the list (wall)', wall);
} finally {
  await stack.close();
}
