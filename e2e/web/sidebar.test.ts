import type { Browser, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { Service } from '../support/service';
import { signedInPeople, type Person } from '../support/web-people';
import type { ClientSite } from '../support/web-stack';
import { useWebSuite } from '../support/web-suite';

// Avery's rooms in Harbor Labs (the stand-in's demo seed).
const AVERY = 'avery@example.test';
const RESEARCH = '7a1e0c55-9b2d-4c6e-8f10-000000000001'; // private thread
const PARTNERSHIP = '7a1e0c55-9b2d-4c6e-8f10-000000000102'; // thread shared with a guest
const LONG = { timeout: 20_000 };

describe('sidebar and room lists (web build against the stand-in)', () => {
  let browser: Browser;
  let site: ClientSite;
  let service: Service;
  const people = signedInPeople(() => ({ browser, site, service }));

  const as = (email: string, path = '/r') => people.as(email, path);

  const createThread = async (who: Person, name: string) => {
    const res = await fetch(`${service.origin}/api/v1/channels`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${who.token()}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ name, message: '', is_thread: true }),
    });
    expect(res.status).toBe(200);
    return ((await res.json()) as { channel_id: string }).channel_id;
  };

  const row = (page: Page, scope: string, roomId: string) =>
    page.getByTestId(scope).locator(`[data-testid="room-row"][data-room-id="${roomId}"]`);

  useWebSuite((suite) => {
    ({ site, service, browser } = suite);
  });

  it('shows the workspace, its recent threads and channels, and opens a room from a row', async () => {
    const { page } = await as(AVERY);
    await expect
      .poll(() => page.getByTestId('sidebar-workspace').textContent(), LONG)
      .toBe('Harbor Labs');
    await row(page, 'sidebar-threads', RESEARCH).waitFor(LONG);
    await row(page, 'sidebar-threads', PARTNERSHIP).waitFor(LONG);
    await expect(
      page.getByTestId('sidebar-channels').getByTestId('room-row').count(),
    ).resolves.toBe(1);
    // The folder list behind "/r" lists the threads and the channel, each with its preview line.
    await row(page, 'thread-folder', RESEARCH).waitFor(LONG);
    await row(page, 'sidebar-threads', RESEARCH).getByTestId('room-row-open').click();
    await page.waitForURL(`${site.origin}/r/${RESEARCH}?**`, LONG);
  });

  it('filters by chip, and searches the shown rooms and then the service', async () => {
    const { page } = await as(AVERY, '/r?filter=private');
    await row(page, 'thread-folder', RESEARCH).waitFor(LONG);
    await expect(row(page, 'thread-folder', PARTNERSHIP).count()).resolves.toBe(0);
    await page.getByTestId('chip-all').click();
    await page.waitForURL(`${site.origin}/r`, LONG);
    await row(page, 'thread-folder', PARTNERSHIP).waitFor(LONG);

    await page.getByTestId('thread-folder-search').fill('northwind');
    await expect
      .poll(() => page.getByTestId('thread-folder').getByTestId('room-row').count(), LONG)
      .toBe(1);
    await expect(
      page.getByTestId('thread-folder').locator('mark').first().textContent(),
    ).resolves.toMatch(/northwind/i);
    await page.getByTestId('thread-folder-search').fill('no such words');
    await page.getByTestId('thread-folder-no-results').waitFor(LONG);

    // Words only inside a room's history: the service's message search finds the room.
    await page.getByTestId('thread-folder-search').fill('findings');
    const found = page
      .getByTestId('thread-folder')
      .getByTestId('list-search-result')
      .filter({ hasText: 'Q3 research notes' });
    await found.first().waitFor(LONG);
    await found.first().click();
    await page.waitForURL(`${site.origin}/r/${RESEARCH}?**messageId=**`, LONG);
  });

  it('stars a room from its row; the lists after that write skip the service cache', async () => {
    const avery = await as(AVERY);
    const { page } = avery;
    await row(page, 'thread-folder', RESEARCH).waitFor(LONG);
    // From here on the stand-in answers list pages from a snapshot unless told to refresh.
    await service.testSwitch('/__test/list-snapshots', { enabled: true });
    await page.reload();
    await row(page, 'thread-folder', RESEARCH).waitFor(LONG);
    // The room made below announces itself on Avery's notification stream, and that event rightly
    // refreshes past the snapshot; keep the stream off while plain refetches are looked at.
    await service.testSwitch('/__test/fail-next-ticket', { kind: 'stream', count: 1000 });
    await service.testSwitch('/__test/notifications/drop', { email: AVERY });
    const since = await service.switches.lastRequestSeq();
    const fresh = await createThread(avery, 'Fresh ideas');
    // Plain refetches (a focus, a reload) still see the snapshot.
    await page.reload();
    await row(page, 'thread-folder', RESEARCH).waitFor(LONG);
    await expect(row(page, 'thread-folder', fresh).count()).resolves.toBe(0);

    const research = row(page, 'thread-folder', RESEARCH);
    await research.hover();
    await research.getByTestId('room-row-menu-button').click();
    await page.getByTestId('room-action-star').click();
    await row(page, 'sidebar-starred', RESEARCH).waitFor(LONG);
    await row(page, 'thread-folder', fresh).waitFor(LONG);

    const lists = await service.switches.requests({ since, path: '/api/channels/threads' });
    const star = (
      await service.switches.requests({ since, path: '/api/channels_layout/preferences/**' })
    )[0]!;
    const before = lists.filter((r) => r.seq < star.seq);
    const after = lists.filter((r) => r.seq > star.seq);
    expect(before.length).toBeGreaterThan(0);
    expect(before.every((r) => r.headers['x-force-refresh'] === undefined)).toBe(true);
    expect(after.length).toBeGreaterThan(0);
    expect(after.every((r) => r.headers['x-force-refresh'] === '1')).toBe(true);
    await service.testSwitch('/__test/list-snapshots', { enabled: false });
    await service.testSwitch('/__test/fail-next-ticket', { kind: 'stream', count: 0 });

    // Unstarring puts it back among the recent threads.
    const starred = row(page, 'sidebar-starred', RESEARCH);
    await starred.hover();
    await starred.getByTestId('room-row-menu-button').click();
    await page.getByTestId('room-action-unstar').click();
    await page.getByTestId('sidebar-starred').waitFor({ state: 'detached', ...LONG });
    await row(page, 'sidebar-threads', RESEARCH).waitFor(LONG);
  });

  it('a newcomer without threads goes home from the list, but stays on a room they just made', async () => {
    const newcomer = await as('newcomer@fresh.test', '/r');
    const { page } = newcomer;
    await page.waitForURL(`${site.origin}/`, LONG);
    await page.getByTestId('home-screen').waitFor(LONG);
    await expect.poll(() => page.title(), LONG).toBe('Nimbrel');

    const first = await createThread(newcomer, 'First thoughts');
    await page.goto(`${site.origin}/r/${first}`);
    await page.getByTestId('composer-area').waitFor(LONG);
    await page.waitForTimeout(1000);
    expect(new URL(page.url()).pathname).toBe(`/r/${first}`);

    // A filter this (personal) workspace does not show falls back to all.
    await page.goto(`${site.origin}/r?filter=external`);
    await page.waitForURL(`${site.origin}/r`, LONG);
    await row(page, 'thread-folder', first).waitFor(LONG);
    await expect(page.getByTestId('chip-external').count()).resolves.toBe(0);
  });
});
