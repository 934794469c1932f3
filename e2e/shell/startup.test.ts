import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { APP_ORIGIN } from '../support/paths';
import { waitFor } from '../support/process';
import { launchShell, type ShellApp } from '../support/shell';

// The real executable, its embedded asset table and the client's start-up, driven through
// WebKitWebDriver.
describe('desktop shell start-up', () => {
  let app: ShellApp;

  beforeAll(async () => {
    app = await launchShell();
  });
  afterAll(async () => {
    await app?.close();
  });

  const landsOn = async (expected: string) =>
    waitFor(`the page to reach ${expected}`, async () => {
      const url = await app.session.url();
      return url === expected ? url : undefined;
    });

  it('opens the main window on the entry page and the gate sends a signed-out user to sign-in', async () => {
    await landsOn(`${APP_ORIGIN}/login?returnTo=${encodeURIComponent('/')}`);
    expect(await app.session.title()).toBe('Nimbrel');
    // The page gets the window's configured inner size; the menu bar sits above it.
    const inner = await app.session.execute<[number, number]>(
      'return [window.innerWidth, window.innerHeight];',
    );
    expect(inner).toEqual([1460, 960]);
    await waitFor('the sign-in screen', () =>
      app.session.execute<boolean>(
        `return !!document.querySelector('[data-testid="login-screen"]');`,
      ),
    );
  });

  it('keeps the opened path and query in returnTo, without identity-provider callback keys', async () => {
    await app.session.navigate(
      `${APP_ORIGIN}/r/7d3c1f0e-aaaa-4bbb-8ccc-123456789abc?x=1&iss=i&error_description=e`,
    );
    await landsOn(
      `${APP_ORIGIN}/login?returnTo=${encodeURIComponent('/r/7d3c1f0e-aaaa-4bbb-8ccc-123456789abc?x=1')}`,
    );
  });

  it('resolves request paths through the asset table rules', async () => {
    const r = await app.session.execute<Record<string, { type: string; body: string }>>(`
      const get = async (p) => {
        const res = await fetch(p);
        return { type: res.headers.get('content-type') || '', body: await res.text() };
      };
      const out = {};
      for (const p of ['/index.html', '/settings/account', '/settings/account.html',
                       '/r/some-room-id', '/live', '/live/index.html',
                       '/assets/index-00000000000000000000000000000000.js', '/favicon.ico']) {
        out[p] = await get(p);
      }
      return out;
    `);
    const entry = r['/index.html'];
    expect(entry.type).toMatch(/^text\/html/);
    // A static route gets its own pre-rendered page.
    expect(r['/settings/account'].body).toBe(r['/settings/account.html'].body);
    expect(r['/settings/account'].body).not.toBe(entry.body);
    // A path with a parameter has no page of its own: the entry page answers and the router resolves it.
    expect(r['/r/some-room-id'].body).toBe(entry.body);
    expect(r['/live'].body).toBe(r['/live/index.html'].body);
    // A stale chunk name gets the entry page, never a script.
    expect(r['/assets/index-00000000000000000000000000000000.js'].type).toMatch(/^text\/html/);
    expect(r['/assets/index-00000000000000000000000000000000.js'].body).toBe(entry.body);
    expect(r['/favicon.ico'].type).toBe('image/vnd.microsoft.icon');
  });

  it('serves pages with a content-security policy', async () => {
    const info = await app.session.execute<{ csp: string | null; secure: boolean }>(`
      const res = await fetch('/index.html');
      return { csp: res.headers.get('content-security-policy'), secure: window.isSecureContext };
    `);
    expect(info.secure).toBe(true);
    expect(info.csp).toContain("script-src 'self'");
    expect(info.csp).toContain('http://127.0.0.1:3000');
  });
});

describe('desktop shell run-time overrides', () => {
  let app: ShellApp;
  let provider: Server;
  let providerOrigin: string;

  beforeAll(async () => {
    // Stands in for the identity provider: its address comes only from the override.
    provider = createServer((_req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/html' });
      res.end('<!doctype html><p>identity provider</p>');
    });
    await new Promise<void>((r) => provider.listen(0, '127.0.0.1', r));
    providerOrigin = `http://127.0.0.1:${(provider.address() as AddressInfo).port}`;
    app = await launchShell([
      '--env',
      'apiUrl=http://127.0.0.1:3999',
      '--env',
      'appStage=local',
      '--env',
      `auth0Domain=${providerOrigin}`,
      '--env',
      'privacyPolicyUrl=https://example.com/privacy',
    ]);
  });
  afterAll(async () => {
    await app?.close();
    await new Promise<void>((r) => (provider ? provider.close(() => r()) : r()));
  });

  it('hands --env values to the client and points the policy at the overridden service', async () => {
    const info = await waitFor('the client to start', () =>
      app.session.execute<{ env: Record<string, string>; csp: string | null } | undefined>(`
        if (!document.querySelector('[data-testid="login-screen"]')) return undefined;
        const res = await fetch('/index.html');
        return { env: window.__RUNTIME_ENV__, csp: res.headers.get('content-security-policy') };
      `),
    );
    expect(info.env).toMatchObject({
      apiUrl: 'http://127.0.0.1:3999',
      appStage: 'local',
      privacyPolicyUrl: 'https://example.com/privacy',
    });
    expect(info.csp).toContain('http://127.0.0.1:3999');
    expect(info.csp).toContain('ws://127.0.0.1:3999');
  });

  it('places the settings before any client script runs, where no script can replace them', async () => {
    // The client reads its settings once, as its first script loads. Signing in goes to the
    // provider those settings named; placed any later, the client would have used its built-in
    // provider instead.
    await waitFor('the sign-in screen', () =>
      app.session.execute<boolean>(
        `return !!document.querySelector('[data-testid="login-screen"]');`,
      ),
    );
    const descriptor = await app.session.execute<Record<string, boolean>>(
      `const d = Object.getOwnPropertyDescriptor(window, '__RUNTIME_ENV__');
       return { writable: d.writable, configurable: d.configurable, frozen: Object.isFrozen(d.value) };`,
    );
    expect(descriptor).toEqual({ writable: false, configurable: false, frozen: true });
    await app.session.execute(`document.querySelector('[data-testid="login-email"]').click();`);
    await waitFor('the overridden identity provider', async () =>
      (await app.session.url()).startsWith(`${providerOrigin}/authorize?`) ? true : undefined,
    );
  });
});

describe('desktop shell languages', () => {
  let app: ShellApp;

  beforeAll(async () => {
    // A German desktop on a machine where only the C locale is generated.
    app = await launchShell([], { LANGUAGE: '', LC_ALL: '', LC_MESSAGES: '', LANG: 'de_DE.UTF-8' });
  });
  afterAll(async () => {
    await app?.close();
  });

  it('follows the desktop language where the device language is asked for', async () => {
    expect(await app.session.execute('return navigator.language;')).toBe('de-DE');
    await waitFor('the client in German', async () =>
      (await app.session.execute<string>('return document.documentElement.lang;')) === 'de'
        ? true
        : undefined,
    );
  });
});
