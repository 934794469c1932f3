import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Browser, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { signInOverApi, type ApiUser } from '../support/api-user';
import { buildHarness, serveHarness } from '../support/harness-site';
import { launchChromium } from '../support/chromium';
import { startService, type Service } from '../support/service';
import type { RealtimeHarness } from './realtime-harness/main';

// The gateway engine in Chromium against the real stand-in, with the stand-in's fault switches:
// a dropped socket, withheld pongs, failing tickets and a workspace the user does not belong to.

const HARNESS_DIR = path.join(path.dirname(fileURLToPath(import.meta.url)), 'realtime-harness');
const KEY_A = 'channel:11111111-1111-4111-8111-111111111111::chat';
const KEY_B = 'channel:22222222-2222-4222-8222-222222222222::chat';
const FOREIGN_WORKSPACE = '33333333-3333-4333-8333-333333333333';
// Commands no module handles come back as errors naming the command, in arrival order.
const UNHANDLED = 'unknown command';

type Win = Window & { realtime: RealtimeHarness };

/** A first connection, one loss and one successful reconnection. */
const CONNECTED_AFTER_ONE_RECONNECT = [
  'fetching_ticket',
  'connecting',
  'connected',
  'reconnecting',
  'fetching_ticket',
  'connecting',
  'connected',
];

describe('realtime gateway against the stand-in', () => {
  let outDir = '';
  let site: Awaited<ReturnType<typeof serveHarness>>;
  let service: Service;
  let browser: Browser;
  let user: ApiUser;
  let page: Page;
  let ticketRequests = 0;

  const status = () => page.evaluate(() => (window as unknown as Win).realtime.status());
  const statuses = () => page.evaluate(() => (window as unknown as Win).realtime.statuses);
  const waitForStatus = (wanted: string, timeout = 30_000) =>
    page.waitForFunction((s) => (window as unknown as Win).realtime.status() === s, wanted, {
      timeout,
      polling: 50,
    });
  const start = (workspaceId: string | null, settings?: Record<string, number>) =>
    page.evaluate(
      ([token, ws, s]) =>
        (window as unknown as Win).realtime.start({ token, workspaceId: ws, settings: s }),
      [user.token, workspaceId, settings] as const,
    );
  /** Names of the commands the service received, in its order, from its answers. */
  const receivedCommands = () =>
    page.evaluate(
      (text) =>
        (window as unknown as Win).realtime.events
          .filter(([, d]) => d.type === 'error' && d.message === text)
          .map(([, d]) => String(d.command)),
      UNHANDLED,
    );
  const acks = (key: string) =>
    page.evaluate(
      (k) =>
        (window as unknown as Win).realtime.events.filter(
          ([key, d]) => key === k && d.status === 'subscribed',
        ).length,
      key,
    );
  const waitUntil = async (what: string, check: () => Promise<boolean>, timeout = 30_000) => {
    const end = Date.now() + timeout;
    while (!(await check())) {
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  };
  const sendCommands = (names: string[], key: string) =>
    page.evaluate(
      ([list, k]) => {
        for (const name of list)
          (window as unknown as Win).realtime.sendCommand(name, k, { n: name });
      },
      [names, key] as const,
    );

  beforeAll(async () => {
    outDir = mkdtempSync(path.join(os.tmpdir(), 'nimbrel-realtime-harness-'));
    await buildHarness(HARNESS_DIR, outDir);
    let serviceOrigin = '';
    site = await serveHarness(outDir, () => ({ apiUrl: serviceOrigin }));
    service = await startService({ allowOrigins: [site.origin] });
    serviceOrigin = service.origin;
    user = await signInOverApi(service.origin, site.origin, 'rt@example.test');
    for (const key of [KEY_A, KEY_B]) {
      await service.testSwitch('/__test/realtime/grant', { user_id: user.userId, stream_key: key });
    }
    browser = await launchChromium();
  });

  afterEach(async () => {
    await page?.close();
    await service.testSwitch('/__test/realtime/reset');
    await service.testSwitch('/__test/reset');
    // The grants were cleared with the switches.
    for (const key of [KEY_A, KEY_B]) {
      await service.testSwitch('/__test/realtime/grant', { user_id: user.userId, stream_key: key });
    }
  });

  afterAll(async () => {
    await browser?.close();
    await site?.close();
    await service?.close();
    if (outDir) rmSync(outDir, { recursive: true, force: true });
  });

  const openPage = async () => {
    page = await browser.newPage();
    ticketRequests = 0;
    page.on('request', (r) => {
      if (r.url().includes('/realtime/ticket')) ticketRequests++;
    });
    page.on('pageerror', (e) => console.error('page error:', e));
    await page.goto(`${site.origin}/`);
    await page.waitForFunction(() => 'realtime' in window);
  };

  it('re-subscribes every key and delivers commands queued during a dropped socket in order', async () => {
    await openPage();
    await start(user.workspaceId);
    await page.evaluate(
      ([a, b]) => {
        const rt = (window as unknown as Win).realtime;
        rt.subscribe(a);
        rt.subscribe(b);
      },
      [KEY_A, KEY_B] as const,
    );
    await waitForStatus('connected');
    await waitUntil(
      'both acknowledgements',
      async () => (await acks(KEY_A)) === 1 && (await acks(KEY_B)) === 1,
    );
    await sendCommands(['c1', 'c2'], KEY_A);
    await waitUntil('the first commands', async () => (await receivedCommands()).length === 2);

    await service.testSwitch('/__test/realtime/drop', { user_id: user.userId });
    await waitForStatus('reconnecting');
    await sendCommands(['c3', 'c4', 'c5', 'c6'], KEY_A);
    await waitForStatus('connected');
    await waitUntil('the queued commands', async () => (await receivedCommands()).length === 6);
    expect(await receivedCommands()).toEqual(['c1', 'c2', 'c3', 'c4', 'c5', 'c6']);
    await waitUntil(
      'fresh acknowledgements',
      async () => (await acks(KEY_A)) === 2 && (await acks(KEY_B)) === 2,
    );

    // The new socket carries the streams: a published event arrives.
    const published = (await service.testSwitch('/__test/realtime/publish', {
      stream_key: KEY_B,
      data: { event: 'message_deleted', message_id: 'm1' },
    })) as { delivered: number };
    expect(published.delivered).toBe(1);
    await waitUntil('the published event', () =>
      page.evaluate(
        (k) =>
          (window as unknown as Win).realtime.events.some(
            ([key, d]) => key === k && d.event === 'message_deleted' && d.messageId === 'm1',
          ),
        KEY_B,
      ),
    );
    expect(await statuses()).toEqual(CONNECTED_AFTER_ONE_RECONNECT);
    expect(ticketRequests).toBe(2);
  });

  it('rebuilds a socket whose pongs are withheld and then sends what waited', async () => {
    await openPage();
    await start(user.workspaceId, { heartbeatInterval: 1500, heartbeatTimeout: 1000 });
    await page.evaluate((a) => (window as unknown as Win).realtime.subscribe(a), KEY_A);
    await waitForStatus('connected');
    await service.testSwitch('/__test/realtime/withhold-pongs', {
      user_id: user.userId,
      seconds: 3600,
    });
    await waitForStatus('reconnecting');
    await sendCommands(['p1', 'p2', 'p3'], KEY_A);
    await service.testSwitch('/__test/realtime/withhold-pongs', {
      user_id: user.userId,
      seconds: 0,
    });
    await waitForStatus('connected');
    await waitUntil('the held commands', async () => (await receivedCommands()).length === 3);
    expect(await receivedCommands()).toEqual(['p1', 'p2', 'p3']);
    await waitUntil('a fresh acknowledgement', async () => (await acks(KEY_A)) >= 2);
    expect((await statuses()).slice(0, 7)).toEqual(CONNECTED_AFTER_ONE_RECONNECT);
  });

  it('reports failed tickets as errors and backs off until one is granted', async () => {
    await openPage();
    await service.testSwitch('/__test/fail-next-ticket', { count: 2 });
    await start(user.workspaceId);
    await waitForStatus('connected');
    expect(await statuses()).toEqual([
      'fetching_ticket',
      'error',
      'reconnecting',
      'fetching_ticket',
      'error',
      'reconnecting',
      'fetching_ticket',
      'connecting',
      'connected',
    ]);
    expect(ticketRequests).toBe(3);
  });

  it('stops without retrying for a workspace the user is not a member of, and leaves it for one', async () => {
    await openPage();
    await start(FOREIGN_WORKSPACE);
    await waitForStatus('disconnected');
    await waitUntil('the ticket refusal', async () => (await statuses()).length >= 2);
    // Proving that nothing happens needs a wait: a retry would come after about one second.
    await new Promise((resolve) => setTimeout(resolve, 3000));
    expect(await statuses()).toEqual(['fetching_ticket', 'disconnected']);
    expect(ticketRequests).toBe(1);
    expect(await status()).toBe('disconnected');

    await page.evaluate(
      (ws) => (window as unknown as Win).realtime.setWorkspaceId(ws),
      user.workspaceId,
    );
    await waitForStatus('connected');
    expect(ticketRequests).toBe(2);
  });
});
