import { mkdirSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { APP_ORIGIN } from '../support/paths';
import { waitFor } from '../support/process';
import {
  inSandboxedFrame,
  installFakeBrowser,
  launchShell,
  openedAddresses,
  placeLink,
  type ShellApp,
} from '../support/shell';

interface TestServer {
  origin: string;
  requests: string[];
  close: () => Promise<void>;
}

async function serve(pages: Record<string, (res: ServerResponse) => void>) {
  const requests: string[] = [];
  const server: Server = createServer((req, res) => {
    requests.push(req.url ?? '');
    const page = pages[req.url ?? ''];
    if (page) return page(res);
    res.writeHead(200, { 'Content-Type': 'text/html' });
    res.end('<!doctype html><p>a page of another site</p>');
  });
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  return {
    origin: `http://127.0.0.1:${(server.address() as AddressInfo).port}`,
    requests,
    close: () => new Promise<void>((r) => server.close(() => r())),
  } satisfies TestServer;
}

// Navigation and content limits of the main view, tried from real pages in the real shell. Each
// test starts from a page of its own.
describe('navigation limits in the desktop shell', () => {
  let app: ShellApp;
  let provider: TestServer;
  let outside: TestServer;
  let opened: string;
  let downloads: string;

  // A fresh app page with a marker that only this document has.
  const freshAppPage = async () => {
    await app.session.navigate(`${APP_ORIGIN}/login`);
    await waitFor('the sign-in screen', () =>
      app.session.execute<boolean>(
        `return document.readyState === 'complete' &&
           !!document.querySelector('[data-testid="login-screen"]');`,
      ),
    );
    await app.session.execute('window.__sameDocument = true; return true;');
  };
  const stillTheSamePage = () =>
    app.session.execute<boolean>('return window.__sameDocument === true;');

  /** Clicks a fresh link to `marker` and waits until the fake browser has it. */
  const browserAfter = async (marker: string) => {
    const id = `marker-${Math.random().toString(36).slice(2)}`;
    await placeLink(app, id, marker);
    await app.session.click(`#${id}`);
    await waitFor(`the browser to open ${marker}`, () =>
      openedAddresses(opened).includes(marker) ? true : undefined,
    );
    return openedAddresses(opened);
  };

  beforeAll(async () => {
    outside = await serve({});
    provider = await serve({
      // A provider page with frames: one redirected to our scheme, one of another site, one of
      // the provider itself.
      '/framer': (res) => {
        res.writeHead(200, { 'Content-Type': 'text/html' });
        res.end(
          `<!doctype html><iframe src="/to-app"></iframe>` +
            `<iframe src="${outside.origin}/in-a-frame"></iframe><iframe src="/own"></iframe>`,
        );
      },
      '/to-app': (res) => {
        res.writeHead(302, { Location: `${APP_ORIGIN}/settings` });
        res.end();
      },
    });
    // The system browser and the downloads folder are the data folder's, set up before start.
    const dataHome = mkdtempSync(path.join(os.tmpdir(), 'nimbrel-e2e-'));
    opened = installFakeBrowser(dataHome);
    downloads = path.join(dataHome, 'downloads');
    mkdirSync(downloads);
    writeFileSync(
      path.join(dataHome, 'config', 'user-dirs.dirs'),
      `XDG_DOWNLOAD_DIR="${downloads}"\n`,
    );
    app = await launchShell(['--env', `auth0Domain=${provider.origin}`], {}, { dataHome });
  });
  afterAll(async () => {
    await app?.close();
    await provider?.close();
    await outside?.close();
  });

  it('hands a pressed outside link to the system browser while the view stays put', async () => {
    await freshAppPage();
    const before = await app.session.url();
    await placeLink(app, 'out', 'https://outside.example/a?b=1');
    await placeLink(app, 'blank', 'https://outside.example/new', { target: '_blank' });
    await app.session.click('#out');
    await app.session.click('#blank');
    await waitFor('the fake browser', () =>
      openedAddresses(opened).length >= 2 ? true : undefined,
    );
    expect(openedAddresses(opened).sort()).toEqual([
      'https://outside.example/a?b=1',
      'https://outside.example/new',
    ]);
    expect(await app.session.url()).toBe(before);
    expect(await stillTheSamePage()).toBe(true);
    expect(await app.session.command<string[]>('GET', '/window/handles')).toHaveLength(1);
  });

  it('lets no script take the page to another site or hand it to the browser', async () => {
    await freshAppPage();
    const before = await app.session.url();
    const openedBefore = openedAddresses(opened);
    // One address that fails and one that answers: neither may replace the page, reach the
    // network or open outside.
    await app.session.execute(
      `location.href = 'https://example.com/x';
       setTimeout(() => { location.href = args[0] + '/by-script'; }, 0);
       return true;`,
      outside.origin,
    );
    // A pressed link afterwards: once the browser has it, both script navigations were decided.
    const after = await browserAfter('https://outside.example/after-scripts');
    expect(after).toEqual([...openedBefore, 'https://outside.example/after-scripts']);
    expect(outside.requests).not.toContain('/by-script');
    expect(await app.session.url()).toBe(before);
    expect(await stillTheSamePage()).toBe(true);
  });

  it('keeps frames to our own pages and inline content, and never lets one replace the page', async () => {
    await freshAppPage();
    await app.session.execute(`location.href = args[0] + '/framer'; return true;`, provider.origin);
    await waitFor('the provider page with its frames', async () =>
      (await app.session.url()) === `${provider.origin}/framer` &&
      (await app.session.execute<boolean>(`return document.readyState === 'complete';`))
        ? true
        : undefined,
    );
    // Each frame's load was decided before the page completed; a reload into the main view
    // would have been started by now.
    const frames = await app.session.execute<string[]>(
      `return [...document.querySelectorAll('iframe')].map((f) => f.contentWindow.location.href);`,
    );
    expect(frames).toEqual(['about:blank', 'about:blank', 'about:blank']);
    expect(provider.requests).toContain('/to-app');
    expect(outside.requests).not.toContain('/in-a-frame');
    expect(await app.session.url()).toBe(`${provider.origin}/framer`);
  });

  it('never shows a data: document, while the page can still save files it made', async () => {
    await freshAppPage();
    const before = await app.session.url();
    await placeLink(app, 'data-page', 'data:text/html,<p>not the app</p>');
    await app.session.click('#data-page');
    // One at a time: a second download link pressed in the same moment replaces the first.
    const save = async (href: string, name: string) => {
      await app.session.execute(
        `const a = document.createElement('a');
         Object.assign(a, { href: args[0] === 'blob' ? URL.createObjectURL(
           new Blob(['from a blob'], { type: 'text/plain' })) : args[0], download: args[1] });
         document.body.append(a);
         a.click();
         a.remove();
         return true;`,
        href,
        name,
      );
      await waitFor(`the download of ${name}`, () =>
        readdirSync(downloads).includes(name) ? true : undefined,
      );
    };
    await save('data:text/plain,from%20data', 'from-data.txt');
    await save('blob', 'from-blob.txt');
    expect(readFileSync(path.join(downloads, 'from-data.txt'), 'utf8')).toBe('from data');
    expect(readFileSync(path.join(downloads, 'from-blob.txt'), 'utf8')).toBe('from a blob');
    expect(await app.session.url()).toBe(before);
    expect(await stillTheSamePage()).toBe(true);
  });

  it('runs no script injected into the page', async () => {
    await freshAppPage();
    const violations = await app.session.execute<string[]>(`
      const seen = [];
      const both = new Promise((resolve) => {
        document.addEventListener('securitypolicyviolation', (e) => {
          seen.push(e.effectiveDirective);
          if (seen.length === 2) resolve();
        });
      });
      const holder = document.createElement('div');
      holder.innerHTML = '<img src="/missing-picture.png" onerror="window.__injected = 1">';
      document.body.append(holder);
      const script = document.createElement('script');
      script.textContent = 'window.__injected = 2';
      document.body.append(script);
      await both;
      return seen.sort();`);
    expect(violations).toEqual(['script-src-attr', 'script-src-elem']);
    expect(await app.session.execute('return window.__injected ?? null;')).toBeNull();
  });

  it('lets our page show notifications, but not a sandboxed frame inside it', async () => {
    await freshAppPage();
    expect(await app.session.execute('return Notification.permission;')).toBe('granted');
    const asked = await inSandboxedFrame(app, async () => {
      const before = await app.session.execute('return Notification.permission;');
      // A real press, so that the request is not refused merely for lacking a user gesture.
      await app.session.execute(`
        const ask = document.createElement('button');
        ask.id = 'ask';
        ask.textContent = 'ask';
        ask.addEventListener('click', () => {
          window.__answer = Notification.requestPermission();
        });
        document.body.append(ask);
        return true;`);
      await app.session.click('#ask');
      return { before, answer: await app.session.execute('return await window.__answer;') };
    });
    expect(asked).toEqual({ before: 'default', answer: 'denied' });
    expect(await app.session.execute('return Notification.permission;')).toBe('granted');
  });
});
