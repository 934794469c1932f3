import type { Browser, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { Service } from '../support/service';
import { signedInPeople, trackBearer, type Person } from '../support/web-people';
import { signInOnSite, submitProviderPage, type ClientSite } from '../support/web-stack';
import { useWebSuite } from '../support/web-suite';

// What other people do reaches a person's Activities and badges while their window stays open:
// no reload anywhere in this file. The people, rooms and workspaces are the demo seed's.
const AVERY = 'avery@example.test';
const PRIYA = 'priya@example.test';
const PRODUCT_LAUNCH = '7a1e0c55-9b2d-4c6e-8f10-000000000101'; // Avery and Priya are in it
const HARBOR_LABS = '5d0c8f7e-3b1a-4c2e-9f6d-1a2b3c4d5e01';
const NORTHWIND = '5d0c8f7e-3b1a-4c2e-9f6d-1a2b3c4d5e02'; // Avery is an admin, Priya is not in it
const LONG = { timeout: 30_000 };
/** Long enough for the coalesced refreshes of a burst to have run and settled. */
const BURST_SETTLE_MS = 4_000;

describe('notifications reach the other person live (web build against the stand-in)', () => {
  let browser: Browser;
  let site: ClientSite;
  let service: Service;
  const people = signedInPeople(() => ({ browser, site, service }));

  const rows = (page: Page, text: string) =>
    page.getByTestId('activities').getByTestId('activity-row').filter({ hasText: text });
  const activitiesShown = (page: Page) =>
    page.locator('[data-testid="activities-list"], [data-testid="activities-empty"]').first();
  /** A mention of Avery by Priya in the launch channel, as its producer makes it. */
  const mentionAvery = (preview: string) =>
    service.testSwitch('/__test/notifications/create', {
      email: AVERY,
      type: 'MENTION',
      actor_email: PRIYA,
      workspace_id: HARBOR_LABS,
      entity_id: PRODUCT_LAUNCH,
      channel_name: 'product-launch',
      preview,
    });
  const summaryFetches = async (since: number) =>
    (await service.switches.requests({ since, path: '/api/notifications/unread_count' })).length;

  useWebSuite((suite) => {
    ({ site, service, browser } = suite);
  });

  it('a mention shows in Activities and on the badge of the person named', async () => {
    const avery = await people.as(AVERY, '/n');
    await activitiesShown(avery.page).waitFor(LONG);

    const priya = await people.as(PRIYA, `/r/${PRODUCT_LAUNCH}`);
    const field = priya.page.getByTestId('composer-input');
    await field.waitFor(LONG);
    await priya.page.getByTestId('composer-send').waitFor(LONG);
    await field.click();
    await priya.page.keyboard.type('@ave');
    await priya.page
      .getByTestId('composer-suggestion')
      .filter({ hasText: 'Avery Quinn' })
      .waitFor(LONG);
    await priya.page.keyboard.press('Enter');
    await priya.page.keyboard.type('the launch checklist is ready');
    await priya.page.keyboard.press('Enter');

    const row = rows(avery.page, 'the launch checklist is ready');
    await row.waitFor(LONG);
    // The markup of the mention is not shown, only the name.
    expect(await row.innerText()).toContain('@Avery Quinn the launch checklist is ready');
    await row.getByTestId('activity-unread').waitFor(LONG);
    await avery.page.getByTestId('nav-badge-n').waitFor(LONG);

    // Opening it shows the room beside the list, and the room's notifications are read there.
    await row.click();
    await avery.page.waitForURL(`${site.origin}/n/*/r/${PRODUCT_LAUNCH}?**`, LONG);
    await avery.page.getByTestId('composer-area').waitFor(LONG);
    await expect.poll(() => avery.page.getByTestId('nav-badge-n').count(), LONG).toBe(0);
  });

  it('an invitation to another workspace shows in the invited person’s Activities', async () => {
    const priya = await people.as(PRIYA, '/n');
    await activitiesShown(priya.page).waitFor(LONG);
    const avery = people.get(AVERY);
    const res = await fetch(`${service.origin}/api/v1/users/workspaces/${NORTHWIND}/invitations`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${avery.token()}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ email: PRIYA, role: 'MEMBER' }),
    });
    expect(res.status).toBe(200);
    await rows(priya.page, 'Workspace invitation').filter({ hasText: 'Avery Quinn' }).waitFor(LONG);
    await priya.page.getByTestId('nav-badge-n').waitFor(LONG);
  });

  it('a burst of 100 events costs at most a few fetches of the unread summary', async () => {
    const avery: Person = await people.as(AVERY, '/n');
    await activitiesShown(avery.page).waitFor(LONG);
    // Let the refreshes of opening the screen finish first.
    await avery.page.waitForTimeout(BURST_SETTLE_MS);
    const since = await service.switches.lastRequestSeq();
    await service.testSwitch('/__test/notifications/publish', {
      email: AVERY,
      event: 'channel_last_message_updated',
      data: {
        channel_id: PRODUCT_LAUNCH,
        last_message_preview: 'burst',
        last_message_sender_id: 'user:someone-else',
      },
      count: 100,
    });
    await avery.page.waitForTimeout(BURST_SETTLE_MS);
    const fetches = await summaryFetches(since);
    expect(fetches).toBeGreaterThanOrEqual(1);
    expect(fetches).toBeLessThanOrEqual(3);
  });

  it('a dropped stream comes back, and what was missed is fetched again', async () => {
    const avery = await people.as(AVERY, '/n');
    await activitiesShown(avery.page).waitFor(LONG);
    const since = await service.switches.lastRequestSeq();
    // The screen can stand before its stream is open, and the service can still hold the
    // streams of the page before the reload until it writes to them: drop every few seconds until
    // the page asks for a new one-time ticket, which only the live stream's end makes it do.
    let firstDrop: number | undefined;
    await expect
      .poll(
        async () => {
          if (
            firstDrop !== undefined &&
            (
              await service.switches.requests({
                since: firstDrop,
                path: '/api/notifications/sse/ticket',
              })
            ).length > 0
          ) {
            return true;
          }
          firstDrop ??= await service.switches.lastRequestSeq();
          await service.testSwitch('/__test/notifications/drop', { email: AVERY, missed: true });
          return false;
        },
        { timeout: 60_000, interval: 3_000 },
      )
      .toBe(true);
    // Then the refetch that "reconnected" asks for.
    await expect.poll(() => summaryFetches(since), LONG).toBeGreaterThan(0);
    // And the new stream delivers.
    await mentionAvery('after the reconnect');
    await rows(avery.page, 'after the reconnect').waitFor(LONG);
  });

  it('a notification link of the other signed-in profile switches to it and opens the room', async () => {
    // One window holding both profiles, Priya's active: the link names one of Avery's.
    const context = await browser.newContext();
    try {
      const page = await context.newPage();
      const bearer = trackBearer(page);
      await signInOnSite(page, site, service, AVERY);
      const averyToken = bearer();
      await page.goto(`${site.origin}/profile`);
      await page.getByTestId('manage-profiles').click(LONG);
      await page.getByTestId('add-profile').click();
      await submitProviderPage(page, service, PRIYA);
      await page.getByTestId('signed-in-area').waitFor(LONG);

      await mentionAvery('from the notification centre');
      const feed = (await (
        await fetch(`${service.origin}/api/v1/notifications`, {
          headers: { Authorization: `Bearer ${averyToken}` },
        })
      ).json()) as { notifications: Record<string, unknown>[] };
      const mention = feed.notifications.find((n) =>
        JSON.stringify(n).includes('from the notification centre'),
      );
      expect(mention?.user_id).toBeTruthy();
      const data = JSON.stringify({
        id: mention!.id,
        user_id: mention!.user_id,
        entityId: PRODUCT_LAUNCH,
        entityType: 'channel',
        type: 'MENTION',
        meta: '{}',
      });

      await page.goto(`${site.origin}/n?data=${encodeURIComponent(data)}`);
      await page.waitForURL(`${site.origin}/n/${String(mention!.id)}/r/${PRODUCT_LAUNCH}**`, LONG);
      await page.getByTestId('composer-area').waitFor(LONG);
      // Avery is the active profile now.
      await page.goto(`${site.origin}/profile`);
      const active = page.locator('[data-testid="profile-account"][data-active="true"]');
      await expect.poll(() => active.innerText(), LONG).toContain('avery');
    } finally {
      await context.close();
    }
  });
});
