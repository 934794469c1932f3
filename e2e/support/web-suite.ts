import type { Browser } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';
import { launchChromium } from './chromium';
import type { Service } from './service';
import { startWebStack, type ClientSite } from './web-stack';

export interface WebSuite {
  site: ClientSite;
  service: Service;
  browser: Browser;
}

/**
 * One web stack on the demo data and one Chromium for a file's tests: started before the first
 * test, closed after the last. `ready` runs once both stand (a file keeps what it needs from them,
 * and may sign someone in there).
 */
export function useWebSuite(ready: (suite: WebSuite) => Promise<void> | void): void {
  let stack: Awaited<ReturnType<typeof startWebStack>> | undefined;
  let browser: Browser | undefined;
  beforeAll(async () => {
    stack = await startWebStack({ seed: 'demo' });
    browser = await launchChromium();
    await ready({ site: stack.site, service: stack.service, browser });
  });
  afterAll(async () => {
    await browser?.close();
    await stack?.close();
  });
}
