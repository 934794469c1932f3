// The share dialog of the production build in headless Chromium, for a room of 1,000 members:
// the member list drawn after its answer (opening "Manage sharing"), suggestions drawn after the
// workspace search answers while typing in "Add people", each keystroke's next frame, and frame
// intervals while scrolling the whole list (which draws only the rows in view).
//
// Sign-in and workspaces are the stand-in's; the room, its members and the workspace search are
// answered in the page from generated people.
// Needs build/client and build/bin/nimbrel-service:
//   xvfb-run -a dbus-run-session -- node bench/client/share-dialog.mjs
import os from 'node:os';
import { corsHeaders, median, percentile, recordFrames, signIn, sleep, startWebStack } from './webStack.mjs';

const ROOM = 'bench-share-room';
const MEMBERS = Number(process.env.MEMBERS ?? 1000);
const RUNS = Number(process.env.RUNS ?? 7);
const SETTLE_MS = 1500;
/** Longer than the search's 300 ms debounce. */
const SEARCH_SETTLE_MS = 600;
// Typed with the run's number after it: "person 10" … matches a hundred people outside the room.
const TYPED = 'person 1';

// ---- generated people ----

const first = 'Ada Bea Cal Dev Eli Fay Gus Hal Ivy Jon Kai Lou Max Ned Oli Pia Quin Rae Sol Tia'.split(' ');
const person = (n) => ({
  user_id: `u-${n}`,
  name: `${first[n % first.length]} Person ${n}`,
  email: `person${n}@bench.test`,
});
const ROLES = ['ADMIN', 'MEMBER', 'MEMBER', 'MEMBER', 'GUEST'];
const members = Array.from({ length: MEMBERS }, (_, n) => ({
  ...person(n),
  role: n === 0 ? 'OWNER' : ROLES[n % ROLES.length],
  is_invite_pending: n % 97 === 0 && n > 0,
}));
// The workspace has more people than the room; the search answers 50 of those matching.
const workspacePeople = Array.from({ length: MEMBERS * 2 }, (_, n) => person(n));

// ---- in the page: when rows and suggestions are first drawn ----

/** Records, per name, the frame after `selector` first matches, from the moment it is armed. */
function armDrawWatch([name, selector]) {
  window.__drawn ??= {};
  delete window.__drawn[name];
  const seen = () => document.querySelector(selector) !== null;
  const observer = new MutationObserver(() => {
    if (!seen()) return;
    observer.disconnect();
    requestAnimationFrame(() => (window.__drawn[name] = performance.now()));
  });
  observer.observe(document.body, { childList: true, subtree: true });
}

/** Frame after each input event in the add field, as time from the event. */
function watchKeystrokes() {
  window.__keys = [];
  document.addEventListener(
    'input',
    (event) => {
      const at = event.timeStamp;
      requestAnimationFrame(() => requestAnimationFrame((t) => window.__keys.push(t - at)));
    },
    true,
  );
}

// ---- the run ----

const stack = await startWebStack('share');
const { site, browser } = stack;
const serviceOrigin = stack.service.origin;
const cors = corsHeaders(site.origin);

try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  await page.route(
    (url) => url.origin === serviceOrigin,
    async (route) => {
      const request = route.request();
      const url = new URL(request.url());
      const p = url.pathname.replace('/api/v1', '');
      const ours = p.startsWith(`/channels/${ROOM}`) || p.startsWith(`/messages/${ROOM}/`) || p === '/users/active_workspace/members';
      if (!ours) return route.fallback();
      if (request.method() === 'OPTIONS') return route.fulfill({ status: 204, headers: cors });
      const json = (body) => route.fulfill({ status: 200, headers: cors, contentType: 'application/json', body: JSON.stringify(body) });
      if (p === `/channels/${ROOM}/meta`) {
        return json({ meta: { id: ROOM, name: 'bench sharing', is_thread: false, is_dm: false, ownership_level: 'OWNER', member_count: MEMBERS, replies_enabled: true } });
      }
      if (p === `/channels/${ROOM}/members`) return json({ members });
      if (p === `/channels/${ROOM}/members/by-ids`) {
        const ids = JSON.parse(request.postData() ?? '{}').ids ?? [];
        return json({ members: Object.fromEntries(ids.map((id) => [id, { user_id: id, name: 'Bench', email: 'bench@example.test', role: 'OWNER' }])) });
      }
      if (p === `/messages/${ROOM}/history`) return json({ conversation: { messages: [] } });
      if (p === '/users/active_workspace/members') {
        const q = (url.searchParams.get('q') ?? '').toLowerCase();
        const offset = Number(url.searchParams.get('offset') ?? 0);
        const limit = Number(url.searchParams.get('limit') ?? 50);
        const hits = workspacePeople.filter((m) => m.name.toLowerCase().includes(q) || m.email.includes(q));
        const slice = hits.slice(offset, offset + limit).map((m) => ({ ...m, id: m.user_id, role: 'MEMBER' }));
        return json({ members: slice, ...(offset + limit < hits.length ? { next_offset: offset + limit } : {}) });
      }
      return json({ success: true });
    },
  );

  await signIn(page, site.origin, serviceOrigin, 'bench-sharer@example.test');

  // When each answer of the member lists reached the client's fetch (resource timing of
  // intercepted requests does not say when the page got them). The bodies are answered whole, so
  // reading and parsing them counts as drawing.
  await page.addInitScript(() => {
    const original = window.fetch;
    window.__answered = [];
    window.fetch = async (...args) => {
      const response = await original(...args);
      const url = String(args[0]?.url ?? args[0]);
      if (/\/members(\?|$)/.test(url)) window.__answered.push({ url, at: performance.now() });
      return response;
    };
  });
  const dialog = page.getByTestId('share-dialog');
  const openDialog = async () => {
    await page.evaluate(() => localStorage.removeItem('nimbrel-rq-cache'));
    await page.goto(`${site.origin}/r/${ROOM}`);
    await page.getByTestId('room-share').waitFor({ timeout: 30_000 });
    // The room screen's own start-up settles first, so the figure is the dialog's.
    await page.getByTestId('composer-send').waitFor({ timeout: 30_000 });
    await sleep(SETTLE_MS);
    await page.evaluate(armDrawWatch, ['rows', '[data-testid="share-member-row"]']);
    await page.getByTestId('room-share').click();
    await page.waitForFunction(() => window.__drawn?.rows !== undefined, null, { timeout: 30_000 });
  };

  const afterAnswer = [];
  const rowsInPage = [];
  for (let run = 0; run < RUNS; run++) {
    await openDialog();
    const figure = await page.evaluate(() => {
      const end = window.__answered.filter((a) => /\/channels\/[^/]+\/members$/.test(new URL(a.url).pathname)).at(-1)?.at;
      return end === undefined ? undefined : window.__drawn.rows - end;
    });
    if (figure !== undefined) afterAnswer.push(figure);
    rowsInPage.push(await dialog.getByTestId('share-member-row').count());
  }

  // Typing in "Add people": each keystroke's next frame, and the suggestions after the answer.
  const suggestions = [];
  const keystrokes = [];
  const field = dialog.getByTestId('share-add-field').getByRole('combobox');
  for (let run = 0; run < RUNS; run++) {
    await field.fill('');
    // Until the emptied text has settled, the field still offers the last search's people.
    await sleep(SEARCH_SETTLE_MS);
    await page.evaluate(watchKeystrokes);
    await page.evaluate(armDrawWatch, ['options', '[role="option"]']);
    await field.click();
    await page.keyboard.type(`${TYPED}${run}`, { delay: 60 });
    await page.waitForFunction(() => window.__drawn?.options !== undefined, null, { timeout: 30_000 });
    await sleep(400);
    const figure = await page.evaluate(() => {
      const end = window.__answered
        .filter((a) => a.url.includes('/active_workspace/members?') && a.at <= window.__drawn.options)
        .at(-1)?.at;
      return end === undefined ? undefined : window.__drawn.options - end;
    });
    if (figure !== undefined) suggestions.push(figure);
    keystrokes.push(...(await page.evaluate(() => window.__keys)));
  }
  await field.fill('');

  // Scrolling the whole list.
  const list = dialog.locator('[data-virtuoso-scroller="true"]');
  const frames = await recordFrames(page, list);
  let rowsMost = 0;
  const scrollStart = Date.now();
  for (;;) {
    const atEnd = await list.evaluate((el) => el.scrollTop + el.clientHeight >= el.scrollHeight - 2);
    if (atEnd) break;
    if (Date.now() - scrollStart > 300_000) throw new Error('scrolling the list took too long');
    await page.mouse.wheel(0, 600);
    await sleep(16);
    rowsMost = Math.max(rowsMost, await dialog.getByTestId('share-member-row').count());
  }
  const scrollMs = Date.now() - scrollStart;
  const intervals = await frames.stop();
  const lastRow = await dialog.getByTestId('share-member-row').last().innerText();

  const ms = (value) => (value === undefined ? 'n/a' : `${value.toFixed(1)} ms`);
  console.log(`| measure (${MEMBERS} members) | figure |`);
  console.log(`|---|---|`);
  console.log(`| list drawn after the members answer, opening the dialog (median / max of ${afterAnswer.length}) | ${ms(median(afterAnswer))} / ${ms(Math.max(...afterAnswer))} |`);
  console.log(`| member rows in the page when open | ${Math.max(...rowsInPage)} |`);
  console.log(`| "Add people": suggestions drawn after the search answer (median / max of ${suggestions.length}) | ${ms(median(suggestions))} / ${ms(Math.max(...suggestions))} |`);
  console.log(`| "Add people": keystroke to the frame after (p50 / p95 / max of ${keystrokes.length}) | ${ms(median(keystrokes))} / ${ms(percentile(keystrokes, 95))} / ${ms(Math.max(...keystrokes))} |`);
  console.log(`| scrolling to the end: frames, p50 / p95 / max interval | ${intervals.length} frames in ${scrollMs} ms, ${ms(median(intervals))} / ${ms(percentile(intervals, 95))} / ${ms(Math.max(...intervals))} |`);
  console.log(`| member rows in the page at most while scrolling; last row | ${rowsMost}; ${lastRow.split('\n')[0]} |`);
  console.log(`| load average (1 min) at the end | ${os.loadavg()[0].toFixed(1)} |`);
} finally {
  await stack.close();
}
