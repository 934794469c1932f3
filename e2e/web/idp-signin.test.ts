import { createServer, type Server } from 'node:http';
import { existsSync } from 'node:fs';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium } from '../support/chromium';
import { ROOT, SERVICE_BIN } from '../support/paths';
import { start, waitFor, type Child } from '../support/process';

// What the test page puts on its window: the SDK client and the outcome of the redirect callback.
interface TestWindow {
  ready?: boolean;
  callbackError?: string | null;
  appState?: unknown;
  auth: {
    loginWithRedirect(options?: unknown): Promise<void>;
    getUser(): Promise<Record<string, unknown>>;
    getTokenSilently(options?: unknown): Promise<string>;
    logout(options?: unknown): Promise<void>;
    isAuthenticated(): Promise<boolean>;
  };
}

const SDK = path.join(ROOT, 'node_modules/@auth0/auth0-spa-js/dist/auth0-spa-js.production.esm.js');
const AUDIENCE = 'https://api.nimbrel.local';

// The service binary: the release build, or the engineer's sanitizer build when that is all there is.
function serviceBinary(): string {
  const candidates = [
    process.env.NIMBREL_SERVICE_BIN,
    SERVICE_BIN,
    path.join(ROOT, 'build/svc-core/bin/nimbrel-service'),
  ];
  const found = candidates.find((c) => c && existsSync(c));
  if (!found) throw new Error(`nimbrel-service not built (looked at ${candidates.join(', ')})`);
  return found;
}

// A page that signs in with the real SDK against the stand-in, the way the client does.
function appPage(serviceOrigin: string): string {
  return `<!doctype html><html><head><meta charset="utf-8"><title>idp test</title></head><body>
<script type="module">
import { createAuth0Client } from '/sdk.js';
const auth = await createAuth0Client({
  domain: ${JSON.stringify(serviceOrigin)},
  clientId: 'nimbrel-desktop',
  authorizationParams: {
    redirect_uri: location.origin + '/',
    audience: ${JSON.stringify(AUDIENCE)},
    scope: 'openid profile email offline_access',
  },
  useRefreshTokens: true,
  useRefreshTokensFallback: false,
  cacheLocation: 'localstorage',
});
window.auth = auth;
const params = new URLSearchParams(location.search);
if (params.has('code') || params.has('error')) {
  try {
    const result = await auth.handleRedirectCallback();
    window.appState = result.appState ?? null;
  } catch (e) {
    window.callbackError = String(e && e.error || e);
  }
  history.replaceState({}, '', '/');
}
window.ready = true;
</script></body></html>`;
}

describe('sign-in through the identity provider with the real SDK', () => {
  let browser: Browser;
  let site: Server;
  let siteOrigin = '';
  let service: Child;
  let serviceOrigin = '';
  let dataDir = '';

  beforeAll(async () => {
    const sdk = await readFile(SDK);
    site = createServer((req, res) => {
      const url = new URL(req.url ?? '/', 'http://x');
      if (url.pathname === '/sdk.js') {
        res.writeHead(200, { 'Content-Type': 'text/javascript' }).end(sdk);
      } else {
        res.writeHead(200, { 'Content-Type': 'text/html' }).end(appPage(serviceOrigin));
      }
    });
    await new Promise<void>((resolve) => site.listen(0, '127.0.0.1', resolve));
    siteOrigin = `http://127.0.0.1:${(site.address() as { port: number }).port}`;

    dataDir = await mkdtemp(path.join(os.tmpdir(), 'nimbrel-idp-e2e-'));
    service = start(serviceBinary(), [
      '--listen',
      '127.0.0.1:0',
      '--data',
      dataDir,
      '--allow-origin',
      siteOrigin,
    ]);
    serviceOrigin = await waitFor('the service to listen', () => {
      const m = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(service.output());
      return m?.[1];
    });
    browser = await launchChromium();
  });

  afterAll(async () => {
    await browser?.close();
    await service?.stop();
    await new Promise((resolve) => site?.close(resolve));
    if (dataDir) await rm(dataDir, { recursive: true, force: true });
  });

  it('signs in by e-mail, calls the API with the token, refreshes with rotation and signs out', async () => {
    const page = await browser.newPage();
    const errors: string[] = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(`${siteOrigin}/`);
    await page.waitForFunction(() => (window as unknown as { ready?: boolean }).ready === true);

    await page.evaluate(() =>
      (window as unknown as TestWindow).auth.loginWithRedirect({
        authorizationParams: {
          connection: 'Username-Password-Authentication',
          login_hint: 'e2e.person@example.test',
        },
        appState: { returnTo: '/somewhere' },
      }),
    );
    await page.waitForURL(`${serviceOrigin}/authorize?**`);
    await expect(page.locator('input[name="email"]').inputValue()).resolves.toBe(
      'e2e.person@example.test',
    );
    await expect(page.getByText('without a password').isVisible()).resolves.toBe(true);
    await page.getByRole('button', { name: 'Continue' }).click();

    await page.waitForURL(`${siteOrigin}/`);
    await page.waitForFunction(() => (window as unknown as TestWindow).ready === true);
    expect(
      await page.evaluate(() => (window as unknown as TestWindow).callbackError ?? null),
    ).toBeNull();
    expect(await page.evaluate(() => (window as unknown as TestWindow).appState)).toEqual({
      returnTo: '/somewhere',
    });

    const user = await page.evaluate(() => (window as unknown as TestWindow).auth.getUser());
    expect(user.email).toBe('e2e.person@example.test');
    expect(user.name).toBe('E2e Person');
    expect(user.sub).toMatch(/^email\|/);

    const callApi = (token: string) =>
      page.evaluate(
        async ([origin, t]) => {
          const r = await fetch(`${origin}/api/v1/users`, {
            method: 'PUT',
            credentials: 'include',
            headers: {
              Authorization: `Bearer ${t}`,
              Accept: 'application/json',
              'Content-Type': 'application/json',
            },
          });
          return { status: r.status, body: await r.json() };
        },
        [serviceOrigin, token] as const,
      );

    const token: string = await page.evaluate(() =>
      (window as unknown as TestWindow).auth.getTokenSilently(),
    );
    const first = await callApi(token);
    expect(first.status).toBe(200);
    expect(first.body.success).toBe(true);
    expect(first.body.user.email).toBe('e2e.person@example.test');
    expect(first.body.user.id).toMatch(
      /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
    );

    // Bypassing the cache makes the SDK spend its refresh token; the rotated one must work again.
    const refreshTokens = () =>
      page.evaluate(() =>
        Object.keys(localStorage)
          .filter((k) => k.startsWith('@@auth0spajs@@') && !k.includes('@@user@@'))
          .map((k) => JSON.parse(localStorage.getItem(k)!).body.refresh_token as string),
      );
    const before = await refreshTokens();
    expect(before[0]).toBeTruthy();
    const second: string = await page.evaluate(() =>
      (window as unknown as TestWindow).auth.getTokenSilently({ cacheMode: 'off' }),
    );
    const after = await refreshTokens();
    expect(after[0]).toBeTruthy();
    expect(after[0]).not.toBe(before[0]);
    expect((await callApi(second)).body.user.id).toBe(first.body.user.id);
    const third: string = await page.evaluate(() =>
      (window as unknown as TestWindow).auth.getTokenSilently({ cacheMode: 'off' }),
    );
    expect((await callApi(third)).status).toBe(200);

    await page.evaluate(
      (origin) =>
        (window as unknown as TestWindow).auth.logout({ logoutParams: { returnTo: origin } }),
      siteOrigin,
    );
    await page.waitForURL(`${siteOrigin}/`);
    await page.waitForFunction(() => (window as unknown as TestWindow).ready === true);
    expect(
      await page.evaluate(() => (window as unknown as TestWindow).auth.isAuthenticated()),
    ).toBe(false);
    expect(errors).toEqual([]);
  });
});
