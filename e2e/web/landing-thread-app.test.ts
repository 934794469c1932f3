import type { Browser, Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type { Service } from '../support/service';
import { signInOnSite, type ClientSite } from '../support/web-stack';
import { useWebSuite } from '../support/web-suite';

// The home screen in the built client against the stand-in: the landing thread's box, a prompt
// suggestion filling it, and the first message turning the landing thread into a thread of its
// own while home gets a fresh one.
const LONG = { timeout: 30_000 };

describe('the landing thread in the signed-in client', () => {
  let browser: Browser;
  let site: ClientSite;
  let service: Service;
  let page: Page;

  const landing = () => page.getByTestId('landing-thread');
  const field = () => landing().getByTestId('composer-input');

  async function openHome(): Promise<string> {
    await page.goto(`${site.origin}/`);
    await landing().waitFor(LONG);
    await landing().locator('[data-testid="composer-send"]').waitFor(LONG);
    return (await landing().getAttribute('data-room-id'))!;
  }

  useWebSuite(async (suite) => {
    ({ site, service, browser } = suite);
    page = await browser.newPage({ viewport: { width: 1280, height: 860 } });
    await signInOnSite(page, site, service, 'avery@example.test');
  });

  it('fills the box from a suggestion, starts a thread with the first message, and gets a fresh one', async () => {
    const first = await openHome();
    expect(await landing().innerText()).toContain('Hello! 👋 How can I help you?');
    expect(await page.title()).toBe('Nimbrel');
    // Connectors are a staff feature: their suggestion stays hidden for this user.
    expect(await page.getByTestId('landing-hint-plan').count()).toBe(0);

    await page.getByTestId('landing-hint-web').click();
    expect((await field().innerText()).trim()).toBe('Search the web for the latest news');
    // The caret stands at the end of the prompt.
    await page.keyboard.type(' about rockets');
    await page.keyboard.press('Enter');

    await page.waitForURL(`${site.origin}/r/${first}`, LONG);
    await page
      .getByTestId('room-view')
      .getByTestId('message')
      .filter({ hasText: 'Search the web for the latest news about rockets' })
      .waitFor(LONG);

    // Home now holds another, empty landing thread.
    const second = await openHome();
    expect(second).not.toBe(first);
    expect((await field().innerText()).trim()).toBe('');
  });

  it('offers "New message" over the DM list on a small screen, opening the landing DM', async () => {
    await page.setViewportSize({ width: 420, height: 820 });
    try {
      await page.goto(`${site.origin}/d`);
      await page.getByTestId('dm-list').waitFor(LONG);
      await page.getByTestId('new-dm').click();
      await page.waitForURL(/\/d\/[^/?]+/, LONG);
      await page.getByTestId('composer-input').waitFor(LONG);
    } finally {
      await page.setViewportSize({ width: 1280, height: 860 });
    }
  });
});
