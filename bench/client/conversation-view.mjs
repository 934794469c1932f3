// The conversation view of the production build in headless Chromium, over a room of 10,000
// mixed messages: the first page drawn after the history answer, scrolling back through 40
// older pages (frame intervals while scrolling), the rows kept in the page, the JS heap after
// those pages, and the first draw from the restored cache with the room's reads blocked.
//
// Sign-in, workspaces and the gateway are the stand-in's; the room's description and history are
// answered in the page from a generated history, paged the way the service pages it.
// Needs build/client and build/bin/nimbrel-service:
//   xvfb-run -a dbus-run-session -- node bench/client/conversation-view.mjs
import { corsHeaders, median, percentile, recordFrames, signIn, sleep, startWebStack } from './webStack.mjs';

const ROOM = 'bench-room';
const MESSAGES = 10_000;
const PAGE = 50;
const OLDER_PAGES = Number(process.env.OLDER_PAGES ?? 40);
const FIRST_PAGE_RUNS = Number(process.env.RUNS ?? 7);
const MARK = 'conversation:first-rows';


// ---- a room of mixed messages ----

const id = (n) => String(1_000_000_000_000_000_000n + BigInt(n));
const people = [
  { user_id: 'u-ann', user_name: 'Ann Lee' },
  { user_id: 'u-bo', user_name: 'Bo Tran' },
  { user_id: 'u-cy', user_name: 'Cy Park' },
];
const words = 'plan budget launch review design storage pricing team draft notes'.split(' ');
function sentence(n, length) {
  return Array.from({ length }, (_, i) => words[(n * 7 + i * 3) % words.length]).join(' ') + '.';
}
function mixedMessage(n, start) {
  const timestamp = new Date(start + n * 4 * 60_000).toISOString();
  const kind = n % 10;
  if (kind === 3 || kind === 7) {
    const root = id(n - 1);
    const content =
      kind === 3
        ? [
            { type: 'text', text: 'Checking', msg_type: 'step_start' },
            { type: 'text', text: 'web_search: prices', msg_type: 'tool_use' },
            { type: 'text', text: '', msg_type: 'step_end' },
            { type: 'code', code: `total = ${n} * 12\nprint(total)`, language: 'python' },
            { type: 'code_result', outcome: 'OUTCOME_OK', output: String(n * 12) },
            { type: 'text', text: `## Result\n\n${sentence(n, 40)}\n\n- ${sentence(n, 6)}\n- ${sentence(n + 1, 6)}` },
          ]
        : [{ type: 'text', text: sentence(n, 18) }];
    return { id: id(n), role: 'assistant', type: 'text', thread_root_id: root, triggering_message_id: root, timestamp, content };
  }
  const author = people[n % people.length];
  const message = {
    id: id(n),
    role: 'user',
    type: 'text',
    timestamp,
    ...author,
    content: [{ type: 'text', text: sentence(n, 4 + ((n * 13) % 60)) }],
  };
  if (kind === 5) message.content.push({ type: 'file', file_name: `report-${n}.pdf`, mime_type: 'application/pdf', attachment_id: `a${n}` });
  if (kind === 9) message.reply_metadata = { total_reply_count: 2, first_participant_ids: ['00000000-0000-0000-0000-000000000001', 'u-bo'], unique_participant_count: 2, last_activity_at: timestamp };
  return message;
}
const start = Date.now() - MESSAGES * 4 * 60_000;
const history = Array.from({ length: MESSAGES }, (_, n) => mixedMessage(n, start));

function pageOf(query) {
  const direction = query.get('direction') ?? 'before';
  const anchor = query.get('anchor_message_id');
  let first;
  if (direction === 'after') {
    const at = history.findIndex((m) => m.id > anchor);
    first = at === -1 ? history.length : at;
  } else {
    const end = anchor === null ? history.length : history.findIndex((m) => m.id >= anchor);
    first = Math.max(0, (end === -1 ? history.length : end) - PAGE);
  }
  const slice = history.slice(first, first + PAGE);
  return {
    conversation: { messages: slice },
    ...(first > 0 && slice.length ? { next_before_message_id: slice[0].id } : {}),
    ...(first + slice.length < history.length && slice.length ? { next_after_message_id: slice.at(-1).id } : {}),
  };
}

// ---- the run ----

const stack = await startWebStack('view');
const { site, browser } = stack;
const serviceOrigin = stack.service.origin;

try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  const cors = corsHeaders(site.origin);
  let offline = false;
  // Older pages read, counted here: the page's resource timing buffer fills long before 40.
  let olderReads = 0;
  await page.route(
    (url) => url.origin === serviceOrigin,
    async (route) => {
      const request = route.request();
      const url = new URL(request.url());
      const p = url.pathname.replace('/api/v1', '');
      if (!p.startsWith(`/channels/${ROOM}/`) && !p.startsWith(`/messages/${ROOM}/`)) return route.fallback();
      // The room's own reads fail as they would offline; signing in still reaches the stand-in
      // (with no answer at all the session check ends on its error screen, before any room).
      if (offline) return route.abort('internetdisconnected');
      if (request.method() === 'OPTIONS') return route.fulfill({ status: 204, headers: cors });
      const json = (body) => route.fulfill({ status: 200, headers: cors, contentType: 'application/json', body: JSON.stringify(body) });
      if (p === `/channels/${ROOM}/meta`) return json({ meta: { id: ROOM, name: 'bench', member_count: 8, replies_enabled: true } });
      if (p === `/messages/${ROOM}/history`) {
        if (url.searchParams.get('direction') === 'before' && url.searchParams.has('anchor_message_id')) olderReads++;
        return json(pageOf(url.searchParams));
      }
      return json({ success: true });
    },
  );

  // Sign in through the stand-in's provider page, as a person would.
  await signIn(page, site.origin, serviceOrigin, 'bench-reader@example.test');

  const openRoom = async () => {
    await page.evaluate(() => localStorage.removeItem('nimbrel-rq-cache'));
    await page.goto(`${site.origin}/r/${ROOM}`);
    await page.waitForFunction((mark) => performance.getEntriesByName(mark).length > 0, MARK, { timeout: 30_000 });
  };

  // 1. First page: from the end of the history answer to the first rows committed.
  const firstPage = [];
  for (let run = 0; run < FIRST_PAGE_RUNS; run++) {
    await openRoom();
    const figure = await page.evaluate((mark) => {
      const answer = performance
        .getEntriesByType('resource')
        .find((entry) => entry.name.includes('/history') && !entry.name.includes('anchor_message_id'));
      const drawn = performance.getEntriesByName(mark)[0];
      return answer && drawn ? drawn.startTime - answer.responseEnd : undefined;
    }, MARK);
    if (figure !== undefined) firstPage.push(figure);
  }

  // 2. Scrolling back through 40 older pages with the wheel, frames recorded in the page.
  await openRoom();
  await page.getByTestId('list-cover').waitFor({ state: 'detached', timeout: 30_000 });
  const frames = await recordFrames(page, page.locator('[data-virtuoso-scroller="true"]'));
  olderReads = 0;
  const loadedPages = async () => olderReads;
  let rowsMost = 0;
  const scrollStart = Date.now();
  let lastReport = scrollStart;
  for (let loaded = 0; (loaded = await loadedPages()) < OLDER_PAGES; ) {
    if (Date.now() - scrollStart > 600_000) throw new Error(`scrolling back took too long (${loaded} pages)`);
    if (Date.now() - lastReport > 15_000) {
      lastReport = Date.now();
      console.error(`scrolling back: ${loaded} older pages so far`);
    }
    await page.mouse.wheel(0, -600);
    await sleep(16);
    rowsMost = Math.max(rowsMost, await page.locator('[data-item-id]').count());
  }
  await sleep(500);
  const intervals = await frames.stop();
  const rowsAfter = await page.locator('[data-item-id]').count();

  // 3. The JS heap after those pages, after a collection.
  const cdp = await context.newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  const heap = await cdp.send('Runtime.getHeapUsage');

  // 4. First draw from the restored cache with the room's reads blocked: the stored history is
  //    shown before (and without) any answer for the room.
  await sleep(2500); // the cache is written a little after its last change
  offline = true;
  const restored = [];
  let notDrawn = '';
  for (let run = 0; run < FIRST_PAGE_RUNS; run++) {
    await page.goto(`${site.origin}/r/${ROOM}`);
    const drawn = await page
      .waitForFunction((mark) => performance.getEntriesByName(mark)[0]?.startTime, MARK, { timeout: 30_000 })
      .then((handle) => handle.jsonValue())
      .catch(() => undefined);
    if (drawn !== undefined) restored.push(drawn);
    else {
      notDrawn = await page.evaluate(() => ({
        url: location.pathname,
        shown: [...new Set([...document.querySelectorAll('[data-testid]')].map((e) => e.dataset.testid))].slice(0, 30),
        cache: (localStorage.getItem('nimbrel-rq-cache') ?? '').length,
      })).then(JSON.stringify, String);
    }
  }

  const ms = (value) => (value === undefined ? 'n/a' : `${value.toFixed(1)} ms`);
  console.log(`| measure | figure |`);
  console.log(`|---|---|`);
  console.log(`| first page drawn after the history answer (median / max of ${firstPage.length}) | ${ms(median(firstPage))} / ${ms(Math.max(...firstPage))} |`);
  console.log(`| scrolling back ${OLDER_PAGES} pages: frames, p50 / p95 / max interval | ${intervals.length} frames, ${ms(median(intervals))} / ${ms(percentile(intervals, 95))} / ${ms(Math.max(...intervals))} |`);
  console.log(`| rows in the page: most while scrolling / after ${OLDER_PAGES} pages (${(OLDER_PAGES + 1) * PAGE} loaded) | ${rowsMost} / ${rowsAfter} |`);
  console.log(`| JS heap after ${OLDER_PAGES} older pages (after a collection) | ${(heap.usedSize / 1048576).toFixed(1)} MiB used of ${(heap.totalSize / 1048576).toFixed(1)} MiB |`);
  console.log(`| first rows from the restored cache, the room's reads blocked, from navigation (median of ${restored.length}) | ${restored.length ? ms(median(restored)) : `not drawn: ${notDrawn}`} |`);
} finally {
  await stack.close();
}
