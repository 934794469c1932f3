import type { Browser, Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium } from '../support/chromium';
import { saveScreenshot } from '../support/look';
import {
  AGENT_ID,
  messageId,
  scriptRoom,
  signInReader,
  type HistoryCall,
  type ScriptedRoom,
  type WireMessage,
} from '../support/scripted-room';
import type { Service } from '../support/service';
import { startWebStack, type ClientSite } from '../support/web-stack';

// The conversation list of the built client in Chromium, over a room of 300 messages whose
// description and history the test answers itself (the rest of the app talks to the stand-in):
// where the list opens, paging in both directions without moving what the reader sees, the rows
// kept in the page, the unread line, the scroll buttons, and the thread view over the room.

const ROOM = 'list-room';
const COUNT = 300;
const ROOT = messageId(COUNT - 6);
const LONG = { timeout: 30_000 };
const ANN = { user_id: 'u-ann', user_name: 'Ann Lee', user_email: 'ann@example.test' };
const BO = { user_id: 'u-bo', user_name: 'Bo Tran', user_email: 'bo@example.test' };

function buildRoom(me: { id: string; name: string }, lastRead: number): ScriptedRoom {
  const start = Date.now() - 4 * 24 * 3600_000;
  const at = (n: number) => new Date(start + n * 18 * 60_000).toISOString();
  const text = (value: string) => [{ type: 'text', text: value }];
  const messages: WireMessage[] = [];
  for (let n = 0; n < COUNT - 6; n++) {
    const author = n % 3 === 0 ? BO : ANN;
    messages.push({
      id: messageId(n),
      role: 'user',
      type: 'text',
      content: text(
        `Message number ${n}: ${'a short note about the launch plan. '.repeat(1 + (n % 4))}`,
      ),
      timestamp: at(n),
      ...author,
    });
  }
  const root: WireMessage = {
    id: ROOT,
    role: 'user',
    type: 'text',
    content: text('Can you compare the two hosting plans and work out the yearly cost?'),
    timestamp: at(COUNT - 6),
    ...ANN,
    reply_metadata: {
      total_reply_count: 3,
      first_participant_ids: [AGENT_ID, 'u-bo'],
      unique_participant_count: 3,
      last_activity_at: at(COUNT - 2),
      ai_summary: 'The agent compared both plans; Bo asked about egress.',
    },
  };
  const answer: WireMessage = {
    id: messageId(COUNT - 5),
    role: 'assistant',
    type: 'text',
    thread_root_id: ROOT,
    triggering_message_id: ROOT,
    timestamp: at(COUNT - 5),
    content: [
      { type: 'text', text: 'Comparing plans', msg_type: 'step_start' },
      { type: 'text', text: 'web_search: hosting plan prices', msg_type: 'tool_use' },
      { type: 'text', text: 'web_search: 2 results', msg_type: 'tool_result' },
      { type: 'text', text: '', msg_type: 'step_end' },
      {
        type: 'code',
        code: 'plans = {"basic": 12, "pro": 29}\nprint({k: v * 12 for k, v in plans.items()})',
        language: 'python',
      },
      { type: 'code_result', outcome: 'OUTCOME_OK', output: "{'basic': 144, 'pro': 348}" },
      {
        type: 'text',
        text: 'The pro plan costs 348 a year, the basic plan 144. Prices from https://hosting.example.com/pricing.',
      },
    ],
  };
  const question: WireMessage = {
    id: messageId(COUNT - 4),
    role: 'assistant',
    type: 'text',
    thread_root_id: messageId(COUNT - 4),
    triggering_message_id: messageId(COUNT - 7),
    timestamp: at(COUNT - 4),
    content: [
      {
        type: 'text',
        text: 'Which plan should I set up?',
        msg_type: 'ask_user',
        question_id: 'list-question',
        options: ['Basic', 'Pro'],
      },
    ],
  };
  const own: WireMessage = {
    id: messageId(COUNT - 3),
    role: 'user',
    type: 'text',
    content: text('Thanks! Let me check with finance first.'),
    timestamp: at(COUNT - 3),
    user_id: me.id,
    user_name: me.name,
  };
  const broadcast: WireMessage = {
    id: messageId(COUNT - 2),
    role: 'user',
    type: 'text',
    content: text('Egress is included in both, I checked.'),
    timestamp: at(COUNT - 2),
    thread_root_id: ROOT,
    is_broadcast: true,
    thread_root_preview: 'Can you compare the two hosting plans and work out the yearly cost?',
    ...BO,
  };
  const deleted: WireMessage = {
    id: messageId(COUNT - 1),
    role: 'user',
    type: 'text',
    content: [],
    is_deleted: true,
    timestamp: at(COUNT - 1),
    ...ANN,
  };
  messages.push(root, answer, question, own, broadcast, deleted);
  const replies: WireMessage[] = [
    answer,
    { ...broadcast },
    {
      id: messageId(COUNT + 10),
      role: 'user',
      type: 'text',
      content: text('Great, go with pro.'),
      timestamp: at(COUNT - 1),
      thread_root_id: ROOT,
      ...ANN,
    },
  ];
  return {
    roomId: ROOM,
    meta: {
      id: ROOM,
      name: 'launch-plan',
      member_count: 6,
      replies_enabled: true,
      last_read_message_id: messageId(lastRead),
    },
    messages,
    threads: {
      [ROOT]: {
        root: {
          ...root,
          reply_membership: { last_read_message_id: answer.id, notification_level: 'FOLLOWING' },
        },
        replies,
      },
    },
  };
}

describe('conversation list', () => {
  let browser: Browser;
  let site: ClientSite;
  let service: Service;
  let page: Page;
  let me: { id: string; name: string };

  const list = () => page.getByTestId('conversation-list');
  const scroller = () => page.locator('[data-testid="room-view"] [data-virtuoso-scroller="true"]');
  const rows = () => page.locator('[data-testid="room-view"] [data-item-id]');
  const settled = async () => {
    await list().first().waitFor(LONG);
    await page
      .getByTestId('list-cover')
      .first()
      .waitFor({ state: 'detached', ...LONG });
  };
  const rowIds = () =>
    rows().evaluateAll((els) => els.map((el) => el.getAttribute('data-item-id')!));
  const topOf = async (locator: Locator) => (await locator.boundingBox())!.y;
  const dividerRow = () =>
    page
      .locator('[data-item-id]', { has: page.getByTestId('unread-divider') })
      .getAttribute('data-item-id');

  /** Scrolls the room's list with the mouse wheel, as a reader does, until `done`. */
  async function wheelUntil(direction: 1 | -1, done: () => Promise<boolean>, step = 300) {
    const box = (await scroller().boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    const end = Date.now() + LONG.timeout;
    while (!(await done())) {
      if (Date.now() > end) throw new Error('scrolled without reaching what was awaited');
      await page.mouse.wheel(0, direction * step);
      await page.waitForTimeout(60);
    }
  }

  let fixture: ScriptedRoom;
  let calls: HistoryCall[];
  let olderPages: { hold(): void; release(): void };

  async function open(path: string, lastRead = COUNT - 1) {
    Object.assign(fixture, buildRoom(me, lastRead));
    calls.length = 0;
    // A fresh history each time: nothing restored from an earlier visit.
    await page.evaluate(() => localStorage.removeItem('nimbrel-rq-cache'));
    await page.goto(`${site.origin}${path}`);
    await settled();
  }

  beforeAll(async () => {
    ({ site, service } = await startWebStack());
    browser = await launchChromium();
    page = await browser.newPage({ viewport: { width: 1280, height: 860 } });
    me = await signInReader(page, site.origin, service, 'list-reader@example.test');
    fixture = buildRoom(me, COUNT - 1);
    ({ calls, olderPages } = await scriptRoom(page, site.origin, fixture));
  });
  afterAll(async () => {
    await browser?.close();
    await site?.close();
    await service?.close();
  });

  it('opens at the newest message, pages back to the oldest and keeps the rows bounded', async () => {
    await open(`/r/${ROOM}`);
    expect(calls[0]).toMatchObject({ direction: 'before', anchor: null });
    const newest = page.locator(`[data-item-id="${messageId(COUNT - 1)}"]`);
    const box = (await scroller().boundingBox())!;
    const last = (await newest.boundingBox())!;
    expect(last.y + last.height).toBeLessThanOrEqual(box.y + box.height + 2);
    expect(last.y + last.height).toBeGreaterThan(box.y + box.height - 80);

    let most = await rows().count();
    for (let older = 1; older < COUNT / 50; older++) {
      const requested = calls.length;
      await wheelUntil(-1, async () => calls.length > requested);
      expect(calls.at(-1)).toMatchObject({ direction: 'before' });
      most = Math.max(most, await rows().count());
    }
    await wheelUntil(
      -1,
      async () => (await page.locator(`[data-item-id="${messageId(0)}"]`).count()) > 0,
    );
    await expect.poll(() => page.getByTestId('older-spinner').count(), LONG).toBe(0);
    expect(calls.filter((call) => call.direction === 'before')).toHaveLength(COUNT / 50);
    // The page holds the rows in and near the viewport, never the 300 loaded.
    expect(most).toBeLessThan(60);
  });

  it('keeps the rows in view in place when an older page comes in above them', async () => {
    await open(`/r/${ROOM}`);
    olderPages.hold();
    try {
      await wheelUntil(-1, async () => calls.length > 1);
      const watched = rows().nth(2);
      const id = await watched.getAttribute('data-item-id');
      const y = await topOf(page.locator(`[data-item-id="${id}"]`));
      olderPages.release();
      await expect
        .poll(() => rowIds().then((ids) => ids.includes(messageId(COUNT - 51))), LONG)
        .toBe(true);
      // The list measures the new rows over a few frames (longer on a busy machine); a row that
      // was pushed away stays away, so waiting for it to settle still catches a jump.
      await expect
        .poll(async () => Math.abs((await topOf(page.locator(`[data-item-id="${id}"]`))) - y), LONG)
        .toBeLessThan(4);
    } finally {
      olderPages.release();
    }
  });

  it('opens a bookmark at its message and reads newer pages down to the newest', async () => {
    const target = messageId(100);
    await open(`/b/bookmark-1/r/${ROOM}?messageId=${target}&main=channel`);
    expect(calls[0]).toMatchObject({ direction: 'around', anchor: target });
    const row = page.locator(`[data-item-id="${target}"]`);
    await row.locator('[data-target="true"]').waitFor(LONG);
    // The list settles on the target after the rows around it were measured: wait for that.
    await expect
      .poll(async () => Math.abs((await topOf(row)) - (await scroller().boundingBox())!.y), LONG)
      .toBeLessThan(60);

    await wheelUntil(1, async () => (await page.getByTestId('newer-spinner').count()) === 0, 400);
    await wheelUntil(
      1,
      async () => (await page.locator(`[data-item-id="${messageId(COUNT - 1)}"]`).count()) > 0,
    );
    expect(calls.slice(1).map((call) => call.direction)).toEqual([
      'after',
      'after',
      'after',
      'after',
    ]);
  });

  it('marks where unread messages begin, even when more than a page is unread', async () => {
    // Read up to message 10: the whole first page (the newest 50) is unread.
    await open(`/r/${ROOM}`, 10);
    olderPages.hold();
    try {
      await wheelUntil(-1, async () => calls.length > 1);
      // The first unread message lies further up: the line stands above the first one loaded.
      const divider = page.getByTestId('unread-divider');
      await divider.waitFor(LONG);
      await expect.poll(dividerRow, LONG).toBe(messageId(COUNT - 50));
    } finally {
      olderPages.release();
    }
    await wheelUntil(
      -1,
      async () => (await page.locator(`[data-item-id="${messageId(0)}"]`).count()) > 0,
    );
    await wheelUntil(1, async () => (await page.getByTestId('unread-divider').count()) > 0);
    await expect.poll(dividerRow, LONG).toBe(messageId(11));
    expect(await page.getByTestId('unread-divider').count()).toBe(1);
  });

  it('offers Scroll To Bottom once the reader is far from the end, and takes them back', async () => {
    await open(`/r/${ROOM}`);
    const button = page.getByTestId('scroll-to-bottom');
    expect(await button.count()).toBe(0);
    await wheelUntil(-1, async () => (await button.count()) > 0);
    await button.click();
    await page.locator(`[data-item-id="${messageId(COUNT - 1)}"]`).waitFor(LONG);
    await expect.poll(() => button.count(), LONG).toBe(0);
  });

  it('opens a thread over the room and goes back to the room', async () => {
    await open(`/r/${ROOM}`);
    // The thread's summary sits a few messages up: the reader scrolls to it, then presses it.
    const summary = page.getByTestId('reply-summary').first();
    await wheelUntil(
      -1,
      async () => {
        if ((await summary.count()) === 0) return false;
        const box = await summary.boundingBox();
        const view = (await scroller().boundingBox())!;
        return !!box && box.y >= view.y && box.y + box.height <= view.y + view.height;
      },
      120,
    );
    await summary.click();
    await page.getByTestId('thread-view').waitFor(LONG);
    await page.waitForURL(/main=replies/, LONG);
    expect(new URL(page.url()).searchParams.get('threadRootId')).toBe(ROOT);
    const thread = page.getByTestId('thread-view');
    await thread.getByTestId('thread-root').waitFor(LONG);
    expect(await thread.getByTestId('reply-count').textContent()).toBe('3 replies');
    await thread.getByText('Great, go with pro.').waitFor(LONG);
    await page
      .getByTestId('list-cover')
      .first()
      .waitFor({ state: 'detached', ...LONG });

    for (const scheme of ['light', 'dark'] as const) {
      await page.emulateMedia({ colorScheme: scheme });
      await page.waitForTimeout(200);
      saveScreenshot(`web-thread-${scheme}`, await page.screenshot());
    }
    await page.emulateMedia({ colorScheme: 'light' });

    await page.getByTestId('thread-back').click();
    await page.waitForURL((url) => !url.searchParams.has('main'), LONG);
    // The view goes with the next draw after the address changes.
    await expect.poll(() => page.getByTestId('thread-view').count(), LONG).toBe(0);
  });

  it('leaves a room the reader was taken out of for the list its address belongs to', async () => {
    await open(`/r/${ROOM}`);
    fixture.removed = true;
    try {
      await page.goto(`${site.origin}/n/notification-1/r/${ROOM}?messageId=${messageId(100)}`);
      await page.getByText('Access denied').waitFor(LONG);
      await page
        .getByText('This conversation may have been deleted or you no longer have access')
        .waitFor(LONG);
      await page.waitForURL((url) => url.pathname === '/n', LONG);
      expect(await page.getByTestId('room-screen').count()).toBe(0);
    } finally {
      fixture.removed = false;
    }
  });

  it('draws the room in light and dark', async () => {
    await open(`/r/${ROOM}`);
    for (const scheme of ['light', 'dark'] as const) {
      await page.emulateMedia({ colorScheme: scheme });
      await page.waitForTimeout(200);
      saveScreenshot(`web-room-${scheme}`, await page.screenshot());
    }
    await page.emulateMedia({ colorScheme: 'light' });
  });
});
