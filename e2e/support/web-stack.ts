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
