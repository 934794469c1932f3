import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium } from '../support/chromium';
import type { Service } from '../support/service';
import { startWebStack, submitProviderPage, type ClientSite } from '../support/web-stack';

// The built client in Chromium, signing in through the stand-in's identity provider with the
// real SDK. One browser context plays one person's machine across the whole story: every step
// starts where the one before ended, and its name says from where.
describe('sign-in, accounts and sessions (web build against the stand-in), one story in order', () => {
  let browser: Browser;
  let site: ClientSite;
  let service: Service;
  let page: Page;
  const bearers = new Set<string>();
  let lastBearer = '';
  const restoreCalls: string[] = [];

  const storage = () =>
    page.evaluate(() => ({ local: { ...localStorage }, session: { ...sessionStorage } }));

  const signInAs = async (email: string) => {
    await submitProviderPage(page, service, email);
    await page.getByTestId('signed-in-area').waitFor({ timeout: 20_000 });
  };

  const openProfile = async () => {
    await page.goto(`${site.origin}/profile`);
    await page.getByTestId('profile-screen').waitFor({ timeout: 20_000 });
  };

  beforeAll(async () => {
    ({ site, service } = await startWebStack());
    browser = await launchChromium();
    page = await browser.newPage();
    page.on('request', (r) => {
      const auth = r.headers()['authorization'];
      if (auth?.startsWith('Bearer ')) {
        lastBearer = auth.slice(7);
        bearers.add(lastBearer);
      }
      if (r.url().endsWith('/users/restore')) restoreCalls.push(r.method());
    });
  });
  afterAll(async () => {
    await browser?.close();
    await site?.close();
    await service?.close();
  });

  it('signs in with an e-mail from a deep link and returns to it, and stays signed in after a reload', async () => {
    await page.goto(`${site.origin}/r/abc?x=1`);
    await page.getByTestId('login-screen').waitFor();
    await page.getByTestId('login-email').click();
    await signInAs('alice@example.test');
    await page.waitForURL(`${site.origin}/r/abc?x=1`);
    await page.reload();
    await page.getByTestId('signed-in-area').waitFor({ timeout: 20_000 });
  });

  it('signed in as Alice: moves an old workspace address to its settings screen with the same query', async () => {
    await page.goto(`${site.origin}/workspace/connectors?x=1`);
    await page.waitForURL(`${site.origin}/settings/connectors?x=1`);
  });

  it('signed in as Alice: adds Bob as a second profile (the provider asks again) and switches between the two', async () => {
    await openProfile();
    await page.getByTestId('manage-profiles').click();
    await page.getByTestId('add-profile').click();
    await page.waitForURL(`${service.origin}/authorize?**`);
    expect(new URL(page.url()).searchParams.get('prompt')).toBe('login');
    await signInAs('bob@example.test');
    await expect(page.getByTestId('account-switch-toast').textContent()).resolves.toContain(
      'Logged into',
    );

    await openProfile();
    const entries = await page.getByTestId('profile-account').allTextContents();
    expect(entries).toHaveLength(2);
    expect(entries[0]).toContain('bob');
    await page.getByTestId('profile-account').nth(1).click();
    await page.getByTestId('signed-in-area').waitFor({ timeout: 20_000 });
    await expect(page.getByTestId('account-switch-toast').textContent()).resolves.toContain(
      'Logged into',
    );
  });

  it('with the two profiles stored: keeps no access or refresh token in plain text in the web storage', async () => {
    await page.reload();
    await page.getByTestId('signed-in-area').waitFor({ timeout: 20_000 });
    const stored = JSON.stringify(await storage());
    const idb = await page.evaluate(async () => {
      const out: string[] = [];
      for (const info of await indexedDB.databases()) {
        if (!info.name) continue;
        const db = await new Promise<IDBDatabase>((resolve, reject) => {
          const req = indexedDB.open(info.name!);
          req.onsuccess = () => resolve(req.result);
          req.onerror = () => reject(req.error);
        });
        for (const name of Array.from(db.objectStoreNames)) {
          const all = await new Promise<unknown[]>((resolve, reject) => {
            const req = db.transaction(name).objectStore(name).getAll();
            req.onsuccess = () => resolve(req.result);
            req.onerror = () => reject(req.error);
          });
          out.push(JSON.stringify(all));
        }
        db.close();
      }
      return out.join('\n');
    });
    expect(bearers.size).toBeGreaterThan(0);
    for (const token of bearers) {
      expect(stored).not.toContain(token);
      expect(idb).not.toContain(token);
    }
    expect(stored).not.toMatch(/"(access|refresh)_token"/);
  });

  it('with the two profiles stored: shows the account-deleted screen and restores the active account with one request', async () => {
    // The active account's token: the one its latest request carried.
    await page.reload();
    await page.getByTestId('signed-in-area').waitFor({ timeout: 20_000 });
    const token = lastBearer;
    const del = await fetch(`${service.origin}/api/v1/users/me`, {
      method: 'DELETE',
      headers: { Authorization: `Bearer ${token}` },
    });
    expect(del.ok).toBe(true);
    await page.reload();
    await page.getByTestId('account-deleted-screen').waitFor({ timeout: 20_000 });
    await page.getByTestId('account-restore').click();
    await page
      .getByTestId('account-restore')
      .click({ timeout: 500 })
      .catch(() => undefined);
    await page.getByTestId('signed-in-area').waitFor({ timeout: 20_000 });
    expect(restoreCalls).toEqual(['POST']);
  });

  it('with the two profiles stored: logs out of one profile, then of the last one', async () => {
    await openProfile();
    await page.getByTestId('logout').click();
    await page.getByTestId('signed-in-area').waitFor({ timeout: 20_000 });
    const accounts = JSON.parse((await storage()).local.multiAccounts ?? '[]') as unknown[];
    expect(accounts).toHaveLength(1);
    await openProfile();
    await page.getByTestId('logout').click();
    await page.getByTestId('login-screen').waitFor({ timeout: 20_000 });
  });

  it('signed out again: signs in as Carol and ends the session when the service says "Please log in again."', async () => {
    await page.getByTestId('login-email').click();
    await signInAs('carol@example.test');
    // The switch answers the user's next request, whichever it is: let the signed-in page's own
    // requests finish first, or one of them takes it and the page reloads past it.
    await page.waitForLoadState('networkidle');
    await service.testSwitch('/__test/auth-fault', {
      email: 'carol@example.test',
      fault: 'session_ended',
    });
    await page.reload();
    await page.getByTestId('login-screen').waitFor({ timeout: 20_000 });
  });
});
