import type { Browser, Page, WebSocket } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium } from '../support/chromium';
import type { Service } from '../support/service';
import { startWebStack, submitProviderPage, type ClientSite } from '../support/web-stack';

// The built client signed in against the stand-in: the signed-in area holds one gateway socket,
// shows the corner indicator only while the connection is lost, and closes the socket on sign-out.
describe('realtime gateway in the signed-in client', () => {
  let browser: Browser;
  let site: ClientSite;
  let service: Service;
  let page: Page;
  const sockets: WebSocket[] = [];

  const gatewaySockets = () => sockets.filter((s) => s.url().includes('/gateway/'));
  const openGatewaySockets = () => gatewaySockets().filter((s) => !s.isClosed());
  const waitUntil = async (what: string, check: () => boolean, timeout = 30_000) => {
    const end = Date.now() + timeout;
    while (!check()) {
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  };

  let signedIn = false;
  /** Signs in as the test's person; later calls find the window signed in already. */
  const signIn = async () => {
    await page.goto(`${site.origin}/`);
    await page.getByTestId('login-screen').waitFor({ timeout: 20_000 });
    await page.getByTestId('login-email').click();
    await submitProviderPage(page, service, 'rt-app@example.test');
    await page.getByTestId('signed-in-area').waitFor({ timeout: 20_000 });
    signedIn = true;
  };

  beforeAll(async () => {
    ({ site, service } = await startWebStack());
    browser = await launchChromium();
    page = await browser.newPage();
    page.on('websocket', (socket) => sockets.push(socket));
  });
  afterAll(async () => {
    await browser?.close();
    await site?.close();
    await service?.close();
  });

  it('connects after sign-in and shows a calm pill only while the connection is lost', async () => {
    await signIn();
    await waitUntil('the gateway socket', () => openGatewaySockets().length === 1);
    expect(gatewaySockets()[0]!.url()).toMatch(/\/ws\/v1\/gateway\/\?ticket=/);
    const indicator = page.getByTestId('realtime-connection-indicator');
    expect(await indicator.count()).toBe(0);

    // Three refused tickets keep the window off the gateway for a few seconds of back-off.
    await service.switches.failNextTickets('gateway', 3);
    await service.testSwitch('/__test/realtime/drop');
    await indicator.waitFor({ timeout: 20_000 });
    expect(await indicator.textContent()).toBe('Reconnecting…');
    await indicator.waitFor({ state: 'detached', timeout: 30_000 });
    await waitUntil('the new gateway socket', () => openGatewaySockets().length === 1);
    expect(gatewaySockets()).toHaveLength(2);
  });

  it('closes the socket when the signed-in area is left', async () => {
    if (!signedIn) await signIn();
    // A page load leaves the old document's sockets unreported: count those of the new one only.
    const before = gatewaySockets().length;
    const ownSockets = () => gatewaySockets().slice(before);
    await page.goto(`${site.origin}/profile`);
    await page.getByTestId('profile-screen').waitFor({ timeout: 20_000 });
    await waitUntil('the gateway socket', () => ownSockets().length === 1);
    await page.getByTestId('logout').click();
    await page.getByTestId('login-screen').waitFor({ timeout: 20_000 });
    await waitUntil('the socket to close', () => ownSockets().every((s) => s.isClosed()));
  });
});
