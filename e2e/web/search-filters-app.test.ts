import type { Browser, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { Service } from '../support/service';
import {
  openRoomPage,
  sendFromComposer,
  signInOnSite,
  type ClientSite,
} from '../support/web-stack';
import { useWebSuite } from '../support/web-suite';

// The search screen's From / In / Clear chips and the quick search box's conversation scope, in
// the built client against the stand-in: what the chips choose is what the service is asked for,
// and the service's answer follows it.
const PRODUCT_LAUNCH = '7a1e0c55-9b2d-4c6e-8f10-000000000101';
const RESEARCH_NOTES = '7a1e0c55-9b2d-4c6e-8f10-000000000001';
const LONG = { timeout: 30_000 };

describe('search filters in the signed-in client', () => {
  let browser: Browser;
  let site: ClientSite;
  let service: Service;
  let page: Page;
  const searches: URL[] = [];

  const results = () => page.getByTestId('search-results');
  const lastSearch = () => searches.at(-1)!.searchParams;
  const routeFilter = () => new URL(page.url()).searchParams.get('filter');

  async function send(roomId: string, text: string) {
    await openRoomPage(page, site, roomId);
    await sendFromComposer(page, text);
    await page.getByTestId('message').filter({ hasText: text }).waitFor(LONG);
  }

  /** Waits until the shown message results are exactly these texts. */
  async function expectSnippets(...texts: string[]) {
    await expect
      .poll(
        async () =>
          (await results().getByTestId('search-message').allInnerTexts())
            .map((row) => texts.find((t) => row.includes(t)) ?? row)
            .sort(),
        LONG,
      )
      .toEqual([...texts].sort());
  }

  useWebSuite(async (suite) => {
    ({ site, service, browser } = suite);
    page = await browser.newPage({ viewport: { width: 1280, height: 860 } });
    page.on('request', (request) => {
      if (request.url().includes('/messages/search')) searches.push(new URL(request.url()));
    });
    await signInOnSite(page, site, service, 'avery@example.test');
    await send(PRODUCT_LAUNCH, 'zephyr rollout alpha');
    await send(RESEARCH_NOTES, 'zephyr rollout beta');
  });

  it('narrows by person and conversation, survives a reload, and clears', async () => {
    await page.goto(`${site.origin}/q`);
    await page.getByTestId('search-field').fill('zephyr');
    await expectSnippets('zephyr rollout alpha', 'zephyr rollout beta');
    expect(lastSearch().get('include_people')).toBe('true');

    // From: without a text the chip offers the user and the agent.
    await page.getByTestId('search-from').click();
    const me = page.getByTestId('search-from-option').filter({ hasText: '(you)' });
    await me.click();
    await page.keyboard.press('Escape');
    await expect.poll(() => page.getByTestId('search-from').innerText(), LONG).toContain('Avery');
    await expect.poll(() => lastSearch().get('from'), LONG).toBeTruthy();
    expect(lastSearch().get('include_people')).toBe('false');
    await expectSnippets('zephyr rollout alpha', 'zephyr rollout beta');

    // In: a conversation found by name.
    await page.getByTestId('search-in').click();
    await page.getByTestId('search-in-field').fill('product');
    await page.getByTestId('search-in-option').filter({ hasText: 'product-launch' }).click();
    await page.keyboard.press('Escape');
    await expect.poll(() => lastSearch().get('channel_ids'), LONG).toBe(PRODUCT_LAUNCH);
    await expectSnippets('zephyr rollout alpha');

    // The route holds both; a reload restores the chips from it.
    expect(JSON.parse(routeFilter()!)).toMatchObject({ channelIds: [PRODUCT_LAUNCH] });
    await page.reload();
    await expect.poll(() => page.getByTestId('search-in').innerText(), LONG).toContain('product');
    await expect.poll(() => page.getByTestId('search-from').innerText(), LONG).toContain('Avery');
    await expectSnippets('zephyr rollout alpha');

    // A type the chosen conversation is not drops it from the choice.
    await page.getByTestId('search-type-PRIVATE').click();
    await expect
      .poll(() => page.getByTestId('search-in').innerText(), LONG)
      .toContain('Any private thread');
    await expectSnippets('zephyr rollout beta');

    await page.getByTestId('search-clear').click();
    await expect.poll(routeFilter, LONG).toBeNull();
    expect(await page.getByTestId('search-from').innerText()).toContain('Anyone');
    expect(await page.getByTestId('search-in').innerText()).toContain('Anywhere');
    await expectSnippets('zephyr rollout alpha', 'zephyr rollout beta');

    // The service follows the authors it is sent: the agent wrote none of these.
    await page.getByTestId('search-from').click();
    await page.getByTestId('search-from-option').filter({ hasText: 'Nimbrel' }).click();
    await page.keyboard.press('Escape');
    await page.getByTestId('search-empty').waitFor(LONG);
    await page.getByTestId('search-clear').click();
    await expectSnippets('zephyr rollout alpha', 'zephyr rollout beta');
  });

  it('quick search starts scoped to the open conversation and can widen to everything', async () => {
    await openRoomPage(page, site, PRODUCT_LAUNCH);
    await page.keyboard.press('Control+k');
    const box = page.getByTestId('quick-search');
    await box.waitFor(LONG);
    const here = page.getByTestId('quick-search-scope-room');
    await expect.poll(() => here.innerText(), LONG).toBe('In: product-launch');
    expect(await here.getAttribute('aria-pressed')).toBe('true');

    await page.getByTestId('quick-search-field').fill('zephyr');
    await expectSnippets('zephyr rollout alpha');
    expect(lastSearch().get('channel_id')).toBe(PRODUCT_LAUNCH);

    await page.getByTestId('quick-search-scope-all').click();
    await expectSnippets('zephyr rollout alpha', 'zephyr rollout beta');
    expect(lastSearch().get('channel_id')).toBeNull();

    // The shortcut again closes the box.
    await page.keyboard.press('Control+k');
    await box.waitFor({ state: 'detached', ...LONG });
  });
});
