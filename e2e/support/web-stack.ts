import type { Page } from 'playwright-core';
import { startService, type Service } from './service';
import { serveClient } from './static-server';

export type ClientSite = Awaited<ReturnType<typeof serveClient>>;

/**
 * The web build served on its own origin with its API and identity provider pointed at a fresh
 * stand-in that accepts that origin. The site learns the service's port only once it has started,
 * so its run-time settings are read per request.
 */
export async function startWebStack(
  opts: { seed?: string } = {},
): Promise<{ site: ClientSite; service: Service; close(): Promise<void> }> {
  let serviceOrigin = '';
  const site = await serveClient(() => ({ apiUrl: serviceOrigin, auth0Domain: serviceOrigin }));
  const service = await startService({ allowOrigins: [site.origin], ...opts });
  serviceOrigin = service.origin;
  return {
    site,
    service,
    async close() {
      await site.close();
      await service.close();
    },
  };
}

/** Submits the stand-in's provider page, once the app has sent the browser there. */
export async function submitProviderPage(page: Page, service: Service, email: string) {
  await page.waitForURL(`${service.origin}/authorize?**`);
  await page.locator('input[name="email"]').fill(email);
  await page.getByRole('button', { name: 'Continue' }).click();
}
