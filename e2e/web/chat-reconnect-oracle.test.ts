import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { signInOverApi, type ApiUser } from '../support/api-user';
import { launchChromium } from '../support/chromium';
import { buildHarness, serveHarness } from '../support/harness-site';
import { startService, type Service } from '../support/service';
import type { ChatHarness, ChatHarnessState } from './chat-harness/main';

// The reconnect oracle: the room view of one member (Ana) in Chromium, with the real engines,
// while another member (Ben) writes and the agent answers. Ana's socket is dropped and her
// tickets fail at random moments. Once everything has settled, the history her view assembled
// must be the service's history: no gap, no duplicate, no slot or unsent message left over.
// Every schedule comes from a fixed seed, printed when it fails.
//
// The room is an agent thread shared by both members; the agent answers each message in it.

const HARNESS_DIR = path.join(path.dirname(fileURLToPath(import.meta.url)), 'chat-harness');
const BASE_SEED = 17_017;
const SCHEDULES = 20;
const STEPS = 14;

type Win = Window & { chat: ChatHarness };
type Step =
  | { kind: 'benSends' | 'anaSends' | 'drop' }
  | { kind: 'failTickets'; count: number }
  | { kind: 'pause'; ms: number };

function seeded(seed: number): () => number {
  let state = (seed % 2147483646) + 1;
  return () => {
    state = (state * 16807) % 2147483647;
    return (state - 1) / 2147483646;
  };
}

function scheduleFor(seed: number): Step[] {
  const random = seeded(seed);
  return Array.from({ length: STEPS }, (): Step => {
    const roll = random();
    if (roll < 0.3) return { kind: 'benSends' };
    if (roll < 0.45) return { kind: 'anaSends' };
    if (roll < 0.6) return { kind: 'drop' };
    if (roll < 0.7) return { kind: 'failTickets', count: 1 + Math.floor(random() * 2) };
    return { kind: 'pause', ms: 100 + Math.floor(random() * 1400) };
  });
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitUntil(what: string, check: () => Promise<boolean>, timeout = 60_000) {
  const end = Date.now() + timeout;
  while (!(await check())) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(200);
  }
}

describe('reconnect oracle against the stand-in', () => {
  let outDir = '';
  let site: Awaited<ReturnType<typeof serveHarness>>;
  let service: Service;
  let browser: Browser;
  let ana: ApiUser;
  let ben: ApiUser;
  let supported = false;

  const api = async (user: ApiUser, method: string, route: string, body?: unknown) => {
    const res = await fetch(service.origin + route, {
      method,
      headers: { Authorization: `Bearer ${user.token}`, 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await res.text();
    return { status: res.status, json: (text ? JSON.parse(text) : {}) as Record<string, unknown> };
  };

  /** The room's whole history as the service holds it, oldest first. */
  const serviceHistory = async (roomId: string) => {
    const ids: string[] = [];
    let anchor: string | undefined;
    for (let page = 0; page < 100; page++) {
      const query = new URLSearchParams({
        limit: '50',
        direction: 'before',
        ...(anchor ? { anchor_message_id: anchor } : {}),
        include_deleted: 'false',
        replies_view: 'false',
      });
      const { status, json } = await api(ana, 'GET', `/api/v1/messages/${roomId}/history?${query}`);
      if (status !== 200) throw new Error(`history: HTTP ${status}`);
      const conversation = json.conversation as { messages?: { id: string; role: string }[] };
      ids.unshift(...(conversation.messages ?? []).map((m) => m.id));
      anchor = json.next_before_message_id as string | undefined;
      if (!anchor) break;
    }
    return ids;
  };

  const openRoomView = async (user: ApiUser, roomId: string): Promise<Page> => {
    const page = await browser.newPage();
    page.on('pageerror', (e) => console.error('page error:', e));
    await page.goto(`${site.origin}/`);
    await page.waitForFunction(() => 'chat' in window);
    await page.evaluate((options) => (window as unknown as Win).chat.start(options), {
      token: user.token,
      workspaceId: ana.workspaceId,
      roomId,
      user: { id: user.userId, name: user.email, email: user.email },
      repliesEnabled: false,
    });
    await page.waitForFunction(
      () => (window as unknown as Win).chat.state().status === 'connected',
    );
    return page;
  };

  const state = (page: Page): Promise<ChatHarnessState> =>
    page.evaluate(() => (window as unknown as Win).chat.state());

  beforeAll(async () => {
    outDir = mkdtempSync(path.join(os.tmpdir(), 'nimbrel-chat-harness-'));
    await buildHarness(HARNESS_DIR, outDir);
    let serviceOrigin = '';
    site = await serveHarness(outDir, () => ({ apiUrl: serviceOrigin }));
    service = await startService({ allowOrigins: [site.origin] });
    serviceOrigin = service.origin;
    ana = await signInOverApi(service.origin, site.origin, 'ana@oracle.test');
    ben = await signInOverApi(service.origin, site.origin, 'ben@oracle.test');

    // Without the messages area the stand-in cannot play its part: the oracle is skipped.
    const probe = await api(ana, 'POST', '/api/v1/channels', {
      message: '',
      name: 'Probe',
      is_thread: true,
    });
    supported = probe.status === 200;
    if (!supported) return;

    const invited = await api(
      ana,
      'POST',
      `/api/v1/users/workspaces/${ana.workspaceId}/invitations`,
      {
        email: ben.email,
        role: 'MEMBER',
      },
    );
    const token = (invited.json.invitation as { token: string }).token;
    await api(ben, 'POST', `/api/v1/users/invitations/${encodeURIComponent(token)}/accept`);
    await api(ben, 'POST', '/api/v1/users/active_workspace', { workspace_id: ana.workspaceId });
    browser = await launchChromium();
  });

  afterAll(async () => {
    await browser?.close();
    await site?.close();
    await service?.close();
    if (outDir) rmSync(outDir, { recursive: true, force: true });
  });

  for (let n = 0; n < SCHEDULES; n++) {
    const seed = BASE_SEED + n;
    it(`schedule ${n + 1} of ${SCHEDULES} (seed ${seed})`, { timeout: 180_000 }, async (ctx) => {
      if (!supported) ctx.skip();
      const steps = scheduleFor(seed);
      const created = await api(ana, 'POST', '/api/v1/channels', {
        message: '',
        name: `Oracle ${seed}`,
        is_thread: true,
      });
      const roomId = String(created.json.channel_id);
      await api(ana, 'POST', `/api/v1/channels/${roomId}/members/batch`, {
        members: [{ id: ben.userId, email: ben.email, role: 'MEMBER' }],
      });
      const anaPage = await openRoomView(ana, roomId);
      const benPage = await openRoomView(ben, roomId);
      try {
        let written = 0;
        for (const step of steps) {
          switch (step.kind) {
            case 'benSends':
            case 'anaSends': {
              const page = step.kind === 'benSends' ? benPage : anaPage;
              const text = `${step.kind} ${++written} (seed ${seed})`;
              await page.evaluate((t) => (window as unknown as Win).chat.send(t), text);
              break;
            }
            case 'drop':
              await service.testSwitch('/__test/realtime/drop', { user_id: ana.userId });
              break;
            case 'failTickets':
              await service.switches.failNextTickets('gateway', step.count);
              await service.testSwitch('/__test/realtime/drop', { user_id: ana.userId });
              break;
            case 'pause':
              await sleep(step.ms);
              break;
          }
        }

        // Settle: Ana connected, her lost sends retried (as she would press Retry), the agent
        // done, and the service's history unchanged for a few seconds.
        await waitUntil('Ana connected', async () => (await state(anaPage)).status === 'connected');
        await waitUntil('Ana’s messages accepted', async () => {
          await anaPage.evaluate(() => (window as unknown as Win).chat.retryUnsent());
          return (await state(anaPage)).local.length === 0;
        });
        let previous = '';
        let stableSince = Date.now();
        await waitUntil('the service to settle', async () => {
          const now = JSON.stringify(await serviceHistory(roomId));
          if (now !== previous) {
            previous = now;
            stableSince = Date.now();
          }
          return Date.now() - stableSince > 3000;
        });
        let expected = JSON.parse(previous) as string[];

        // An answer the agent finishes after that quiet spell (a slow machine) is stored later:
        // the view is held to what the service holds once both have stopped changing.
        for (let round = 0; round < 3; round++) {
          const target = expected;
          await waitUntil(
            'Ana’s view to settle',
            async () => {
              const view = await state(anaPage);
              return (
                view.streaming.length === 0 &&
                !view.isRefreshing &&
                view.ids.length >= target.length
              );
            },
            30_000,
          ).catch(() => {});
          const latest = await serviceHistory(roomId);
          if (JSON.stringify(latest) === JSON.stringify(expected)) break;
          expected = latest;
        }
        const view = await state(anaPage);
        expect(
          {
            ids: view.ids,
            missing: view.missingRecords,
            slots: view.streaming,
            unsent: view.local,
          },
          `seed ${seed}, schedule ${JSON.stringify(steps)}`,
        ).toEqual({ ids: expected, missing: [], slots: [], unsent: [] });
      } finally {
        await anaPage.evaluate(() => (window as unknown as Win).chat.stop()).catch(() => {});
        await benPage.evaluate(() => (window as unknown as Win).chat.stop()).catch(() => {});
        await anaPage.close();
        await benPage.close();
        await service.testSwitch('/__test/realtime/reset');
        await service.switches.reset();
        // Each schedule sends many messages: start the next one with an empty rate limit.
        await service.switches.resetAgent();
      }
    });
  }
});
