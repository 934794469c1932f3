import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium } from '../support/chromium';
import { serveClient } from '../support/static-server';

// The same client build as the desktop one, in a plain browser.
describe('web build start-up', () => {
  let browser: Browser;
  let server: Awaited<ReturnType<typeof serveClient>>;
  let page: Page;

  beforeAll(async () => {
    [browser, server] = await Promise.all([launchChromium(), serveClient()]);
  });
  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  it('sends a signed-out deep link to sign-in with its path and query as returnTo', async () => {
    page = await browser.newPage();
    const errors: string[] = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(`${server.origin}/n/replies/r/abc?main=replies&iss=y&error_description=z`);
    await page.waitForURL(/\/login\?/);
    const url = new URL(page.url());
    expect(url.pathname).toBe('/login');
    expect(url.searchParams.get('returnTo')).toBe('/n/replies/r/abc?main=replies');
    await expect(page.getByTestId('login-screen').isVisible()).resolves.toBe(true);
    expect(await page.title()).toBe('Nimbrel');
    expect(errors).toEqual([]);
  });

  it('shows the not-found screen for an unknown path, and its button goes home', async () => {
    page = await browser.newPage();
    await page.goto(`${server.origin}/no/such/screen`);
    await page.getByText("This screen doesn't exist.").waitFor();
    await page.getByText('Return to home').click();
    await page.waitForURL(/\/login\?returnTo=%2F$/);
  });
});
