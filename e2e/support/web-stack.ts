import { readFileSync } from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { serveSandboxPage } from '../../client/build/sandboxPagePlugin';
import { SANDBOX_PAGE_ASSET } from '../../client/content/sandbox/sandboxPolicy';
import { CLIENT_DIST } from './paths';
import { startService, type Service } from './service';
import { serveClient } from './static-server';

export type ClientSite = Awaited<ReturnType<typeof serveClient>>;

/**
 * The web build served on its own origin with its API and identity provider pointed at a fresh
 * stand-in that accepts that origin, and the build's HTML sandbox page on a second loopback
 * origin, as a web deployment serves it. The site learns the service's port only once it has
 * started, so its run-time settings are read per request.
 */
export async function startWebStack(
  opts: { seed?: string } = {},
): Promise<{ site: ClientSite; service: Service; close(): Promise<void> }> {
  let serviceOrigin = '';
  const sandbox = await serveSandboxPage(() =>
    readFileSync(path.join(CLIENT_DIST, SANDBOX_PAGE_ASSET), 'utf8'),
  );
  const site = await serveClient(() => ({
    apiUrl: serviceOrigin,
    auth0Domain: serviceOrigin,
    htmlSandboxUrl: sandbox.url,
  }));
  const service = await startService({ allowOrigins: [site.origin], ...opts });
  serviceOrigin = service.origin;
  return {
    site,
    service,
    async close() {
      await site.close();
      await service.close();
      await new Promise<void>((resolve) => sandbox.server.close(() => resolve()));
    },
  };
}

/** Submits the stand-in's provider page, once the app has sent the browser there. */
export async function submitProviderPage(page: Page, service: Service, email: string) {
  await page.waitForURL(`${service.origin}/authorize?**`);
  await page.locator('input[name="email"]').fill(email);
  await page.getByRole('button', { name: 'Continue' }).click();
}

const SITE_WAIT = { timeout: 30_000 };

/** Opens the site and signs in as `email` on the stand-in's provider page. */
export async function signInOnSite(page: Page, site: ClientSite, service: Service, email: string) {
  await page.goto(`${site.origin}/`);
  await page.getByTestId('login-email').click(SITE_WAIT);
  await submitProviderPage(page, service, email);
  await page.getByTestId('signed-in-area').waitFor(SITE_WAIT);
}

/** Opens a room and waits until its message box can send. */
export async function openRoomPage(page: Page, site: ClientSite, roomId: string) {
  await page.goto(`${site.origin}/r/${roomId}`);
  await page.getByTestId('composer-input').first().waitFor(SITE_WAIT);
  await page.locator('[data-testid="composer-send"]').first().waitFor(SITE_WAIT);
}

/**
 * Types a message into the open room's box and sends it with Enter. The box sends only once the
 * room's stream is up, which on a busy machine can come after the box is drawn.
 */
export async function sendFromComposer(page: Page, text: string) {
  await page.getByTestId('composer-input').first().click();
  await page.keyboard.type(text);
  await page.locator('[data-testid="composer-send"]:enabled').first().waitFor(SITE_WAIT);
  await page.keyboard.press('Enter');
}
