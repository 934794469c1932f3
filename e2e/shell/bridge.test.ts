import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { APP_ORIGIN } from '../support/paths';
import { waitFor } from '../support/process';
import { launchShell, type ShellApp } from '../support/shell';
import type { Session } from '../support/webdriver';

const driver = <T>(session: Session, method: string, sub: string, body?: unknown) =>
  session.command<T>(method, sub, body);
const click = (session: Session, selector: string) => session.click(selector);

// A page of another origin for the frame test; it reports what it could reach to its parent.
const PROBE = `<!doctype html><script>
(async () => {
  const out = {};
  try { out.parentHost = typeof parent.__NIMBREL_HOST__; } catch (e) { out.parentHost = 'blocked'; }
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.nimbrel;
  if (!channel) {
    out.call = 'no channel';
  } else {
    try {
      out.call = 'answered ' + JSON.stringify(await channel.postMessage({ op: 'app.version', args: null, token: 'guess' }));
    } catch (e) {
      out.call = 'refused ' + String(e && e.message || e);
    }
  }
  parent.postMessage(out, '*');
})();
</script>`;

const HAS_WINDOW_MANAGER = existsSync('/usr/bin/openbox');

const invoke = <T>(app: ShellApp, op: string, args?: unknown) =>
  app.session.execute<T>('return window.__NIMBREL_HOST__.invoke(args[0], args[1]);', op, args);
const invokeError = (app: ShellApp, op: string, args?: unknown) =>
  app.session.execute<string>(
    `return window.__NIMBREL_HOST__.invoke(args[0], args[1]).then(
       (v) => 'resolved ' + JSON.stringify(v), (e) => String(e && e.message || e));`,
    op,
    args,
  );

describe('host bridge and navigation in the desktop shell', () => {
  let app: ShellApp;
  let server: Server;
  let probeOrigin: string;
  let windowManager: ChildProcess | undefined;
  let opened: string;

  beforeAll(async () => {
    server = createServer((req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/html' });
      res.end(req.url === '/probe.html' ? PROBE : '<!doctype html><p>identity provider</p>');
    });
    await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
    probeOrigin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
    // Maximising is the window manager's job; bare Xvfb has none.
    if (HAS_WINDOW_MANAGER) windowManager = spawn('openbox', [], { stdio: 'ignore' });
    // The probe's server stands in for the identity provider, the one foreign origin frames may use.
    app = await launchShell(['--env', `auth0Domain=${probeOrigin}`]);
    await waitFor('the app page', async () =>
      (await app.session.url()).startsWith(APP_ORIGIN) ? true : undefined,
    );
    // A fake system browser: it writes the address it was asked to open to a file.
    opened = path.join(app.dataHome, 'opened.txt');
    const browser = path.join(app.dataHome, 'fake-browser.sh');
    writeFileSync(browser, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o755 });
    mkdirSync(path.join(app.dataHome, 'applications'), { recursive: true });
    writeFileSync(
      path.join(app.dataHome, 'applications', 'fake-browser.desktop'),
      `[Desktop Entry]\nType=Application\nName=Fake browser\nExec=${browser} %u\n` +
        'MimeType=x-scheme-handler/http;x-scheme-handler/https;\n',
    );
    mkdirSync(path.join(app.dataHome, 'config'), { recursive: true });
    writeFileSync(
      path.join(app.dataHome, 'config', 'mimeapps.list'),
      '[Default Applications]\nx-scheme-handler/http=fake-browser.desktop\n' +
        'x-scheme-handler/https=fake-browser.desktop\n',
    );
  });
  afterAll(async () => {
    await app?.close();
    windowManager?.kill('SIGTERM');
    await new Promise<void>((r) => (server ? server.close(() => r()) : r()));
  });

  it('answers the operations and rejects bad calls with a reason', async () => {
    expect(await invoke(app, 'app.version')).toBe('1.138.0');
    expect(await invokeError(app, 'url.open', { url: 'file:///etc/passwd' })).toMatch(
      /only opens mailto:, tel:, http: and https:/,
    );
    expect(await invokeError(app, 'url.open', 'https://example.com')).toMatch(/expects/);
    expect(await invokeError(app, 'window.minimize', { now: true })).toMatch(/no arguments/);
    expect(await invokeError(app, 'fs.readFile')).toBe('unknown host operation "fs.readFile"');
    // The raw channel without the top frame's token is refused.
    expect(
      await app.session.execute<string>(`
        return window.webkit.messageHandlers.nimbrel.postMessage({ op: 'app.version', args: null })
          .then(() => 'resolved', (e) => String(e && e.message || e));`),
    ).toMatch(/only accepted from the application's own pages/);
  });

  it('gives the same storage key on every call', async () => {
    const first = await invoke<{ key: string; protected: boolean }>(app, 'auth.storageKey');
    const second = await invoke<{ key: string; protected: boolean }>(app, 'auth.storageKey');
    expect(first.key).toMatch(/^[A-Za-z0-9+/]{43}=$/);
    expect(typeof first.protected).toBe('boolean');
    expect(second).toEqual(first);
  });

  it('opens a pressed outside link in the system browser while the view stays put', async () => {
    const before = await app.session.url();
    await app.session.execute(`
      for (const [id, href, target] of [['out', 'https://outside.example/a?b=1', ''],
                                        ['blank', 'https://outside.example/new', '_blank']]) {
        const a = document.createElement('a');
        Object.assign(a, { id, href, target, textContent: id });
        a.style.cssText = 'position:fixed;z-index:2147483647;left:10px;width:80px;height:20px;top:' +
          (id === 'out' ? 100 : 140) + 'px;background:#fff';
        document.body.append(a);
      }
      return true;`);
    await click(app.session, '#out');
    await click(app.session, '#blank');
    await waitFor('the fake browser', () =>
      existsSync(opened) && readFileSync(opened, 'utf8').split('\n').length > 2 ? true : undefined,
    );
    expect(readFileSync(opened, 'utf8').trim().split('\n').sort()).toEqual([
      'https://outside.example/a?b=1',
      'https://outside.example/new',
    ]);
    expect(await app.session.url()).toBe(before);
    expect(await driver<string[]>(app.session, 'GET', '/window/handles')).toHaveLength(1);
  });

  it('refuses bridge calls from a sandboxed frame of another origin', async () => {
    const report = await app.session.execute<{ parentHost: string; call: string }>(
      `return await new Promise((resolve, reject) => {
         addEventListener('message', (e) => resolve(e.data), { once: true });
         setTimeout(() => reject(new Error('the probe did not report')), 15000);
         const frame = document.createElement('iframe');
         frame.sandbox = 'allow-scripts';
         frame.src = args[0] + '/probe.html';
         document.body.append(frame);
       });`,
      probeOrigin,
    );
    expect(report.parentHost).toBe('blocked');
    expect(report.call).not.toMatch(/^answered/);
    if (report.call !== 'no channel') {
      expect(report.call).toMatch(/only accepted from the application's own pages/);
    }
  });

  // Maximising needs a window manager (openbox, installed by tools/bootstrap.sh).
  it.skipIf(!HAS_WINDOW_MANAGER)('reports a maximise done outside the page', async () => {
    expect(await invoke(app, 'window.isMaximized')).toBe(false);
    await driver(app.session, 'POST', '/window/maximize', {});
    await waitFor('the maximised state', async () =>
      (await invoke<boolean>(app, 'window.isMaximized')) ? true : undefined,
    );
    await invoke(app, 'window.unmaximize');
    await waitFor('the restored state', async () =>
      (await invoke<boolean>(app, 'window.isMaximized')) ? undefined : true,
    );
  });
});
