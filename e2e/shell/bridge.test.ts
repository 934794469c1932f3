import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, statSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { APP_ORIGIN } from '../support/paths';
import { waitFor } from '../support/process';
import {
  inSandboxedFrame,
  invokeHost as invoke,
  launchShell,
  removeDataHome,
  type ShellApp,
} from '../support/shell';

const HAS_WINDOW_MANAGER = existsSync('/usr/bin/openbox');

const invokeError = (app: ShellApp, op: string, args?: unknown) =>
  app.session.execute<string>(
    `return window.__NIMBREL_HOST__.invoke(args[0], args[1]).then(
       (v) => 'resolved ' + JSON.stringify(v), (e) => String(e && e.message || e));`,
    op,
    args,
  );

// A signed-out window opens the app and is sent on to its sign-in page; a host call made before
// that redirect would be lost with the page it was made on, so wait for the page that stays.
const onAppPage = (app: ShellApp) =>
  waitFor('the app page', async () =>
    (await app.session.url()).startsWith(`${APP_ORIGIN}/login`) ? true : undefined,
  );

type StorageKey = { key: string; protected: boolean };

// The key file the shell falls back to when no keyring answers.
const keyFile = (dataHome: string) => path.join(dataHome, 'com.vantorix.nimbrel/keys/storage-key');

describe('host bridge in the desktop shell', () => {
  let app: ShellApp;
  let windowManager: ChildProcess | undefined;

  beforeAll(async () => {
    // Maximising is the window manager's job; bare Xvfb has none.
    if (HAS_WINDOW_MANAGER) windowManager = spawn('openbox', [], { stdio: 'ignore' });
    app = await launchShell();
    await onAppPage(app);
  });
  afterAll(async () => {
    await app?.close();
    windowManager?.kill('SIGTERM');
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

  it('names the web engine it runs on, in its log and to the page', async () => {
    const engine = await invoke<{ name: string; version: string }>(app, 'app.engine');
    expect(engine.name).toBe('WebKitGTK');
    expect(engine.version).toMatch(/^\d+\.\d+\.\d+$/);
    expect(app.log()).toContain(`nimbrel: web engine WebKitGTK ${engine.version}\n`);
  });

  it('refuses bridge calls from a sandboxed frame inside our page', async () => {
    const report = await inSandboxedFrame(app, () =>
      app.session.execute<{ parentHost: string; call: string }>(`
        const out = {};
        try { out.parentHost = typeof parent.__NIMBREL_HOST__; } catch (e) { out.parentHost = 'blocked'; }
        const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.nimbrel;
        out.call = !channel ? 'no channel' : await channel
          .postMessage({ op: 'app.version', args: null, token: 'guess' })
          .then((v) => 'answered ' + JSON.stringify(v), (e) => 'refused ' + String(e && e.message || e));
        return out;`),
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
    await app.session.command('POST', '/window/maximize', {});
    await waitFor('the maximised state', async () =>
      (await invoke<boolean>(app, 'window.isMaximized')) ? true : undefined,
    );
    await invoke(app, 'window.unmaximize');
    await waitFor('the restored state', async () =>
      (await invoke<boolean>(app, 'window.isMaximized')) ? undefined : true,
    );
  });
});

// Two launches of the shell, each of which can take up to a minute on a busy machine.
const TWO_LAUNCHES_MS = 180_000;

// tools/test.sh runs the end-to-end tests with a throwaway, unlocked gnome-keyring
// (tools/with-test-keyring.sh): there the key must come from the keyring, never from a file.
describe('storage key in the system keyring', () => {
  let dataHome: string | undefined;

  afterAll(async () => {
    if (dataHome) await removeDataHome(dataHome);
  });

  it(
    'is protected, the same on every call and after a restart, and never written to disk',
    async () => {
      expect(
        process.env.NIMBREL_E2E_KEYRING,
        'run under tools/with-test-keyring.sh (tools/test.sh e2e does), which starts a keyring',
      ).toBe('unlocked');
      const first = await launchShell([], {}, { keepDataHome: true });
      dataHome = first.dataHome;
      let key: StorageKey;
      try {
        await onAppPage(first);
        key = await invoke<StorageKey>(first, 'auth.storageKey');
        expect(key.key).toMatch(/^[A-Za-z0-9+/]{43}=$/);
        expect(key.protected).toBe(true);
        expect(await invoke<StorageKey>(first, 'auth.storageKey')).toEqual(key);
      } finally {
        await first.close();
      }
      const again = await launchShell([], {}, { dataHome, keepDataHome: true });
      try {
        await onAppPage(again);
        expect(await invoke<StorageKey>(again, 'auth.storageKey')).toEqual(key);
      } finally {
        await again.close();
      }
      expect(existsSync(keyFile(dataHome))).toBe(false);
    },
    TWO_LAUNCHES_MS,
  );
});

describe('storage key without a keyring', () => {
  let app: ShellApp;

  beforeAll(async () => {
    // No session bus for this shell: no keyring can answer, as on a desktop without one.
    app = await launchShell([], { DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent' });
    await onAppPage(app);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('falls back to a private file and says the key is not protected', async () => {
    const key = await invoke<StorageKey>(app, 'auth.storageKey');
    expect(key.protected).toBe(false);
    expect(await invoke<StorageKey>(app, 'auth.storageKey')).toEqual(key);
    const file = keyFile(app.dataHome);
    expect(statSync(file).mode & 0o777).toBe(0o600);
    expect(statSync(path.dirname(file)).mode & 0o777).toBe(0o700);
  });
});
