import { spawn } from 'node:child_process';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { APP_ORIGIN, SHELL_BIN } from '../support/paths';
import { waitFor } from '../support/process';
import { launchShell, type ShellApp } from '../support/shell';

const COLD = 'nimbrel://settings/connectors?oauth_error=cold';
const FORWARDED = 'nimbrel-preview://settings/people?import_ticket=a%20b&x=1';

/** Starts the shell as the system would for a clicked link, and waits for it to exit. */
function secondLaunch(
  dataHome: string,
  link: string,
): Promise<{ code: number | null; out: string }> {
  return new Promise((resolve, reject) => {
    const proc = spawn(SHELL_BIN, [link], {
      env: {
        ...process.env,
        XDG_DATA_HOME: dataHome,
        XDG_CONFIG_HOME: `${dataHome}/config`,
        XDG_CACHE_HOME: `${dataHome}/cache`,
        NO_AT_BRIDGE: '1',
        AT_SPI_BUS_ADDRESS: 'unix:path=/nonexistent',
      },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let out = '';
    proc.stdout.on('data', (d: Buffer) => (out += d.toString()));
    proc.stderr.on('data', (d: Buffer) => (out += d.toString()));
    const timer = setTimeout(() => {
      proc.kill('SIGKILL');
      reject(new Error(`the second launch did not exit:\n${out}`));
    }, 30_000);
    proc.once('exit', (code) => {
      clearTimeout(timer);
      resolve({ code, out });
    });
  });
}

// Collects deep-link events in the page, as the client's connector flow would.
const SUBSCRIBE = `
  window.__links = [];
  window.__NIMBREL_HOST__.on('deep-link', (urls) => window.__links.push(...urls));
  return true;`;
const received = (app: ShellApp) => app.session.execute<string[]>('return window.__links;');

describe('deep links in the desktop shell', () => {
  let app: ShellApp;

  beforeAll(async () => {
    app = await launchShell([COLD]);
    await waitFor('the app page', async () =>
      (await app.session.url()).startsWith(APP_ORIGIN) ? true : undefined,
    );
  });
  afterAll(async () => {
    await app?.close();
  });

  it('holds the launch link until the page listens and delivers it once', async () => {
    expect(
      await app.session.execute<string | null>(
        `return window.__NIMBREL_HOST__.invoke('deepLink.getCurrent');`,
      ),
    ).toBe(COLD);
    await app.session.execute(SUBSCRIBE);
    await waitFor('the launch link', async () => ((await received(app)).length ? true : undefined));
    await new Promise((r) => setTimeout(r, 300));
    expect(await received(app)).toEqual([COLD]);

    // A reload listens afresh but is not handed the same link again.
    await app.session.execute('setTimeout(() => location.reload(), 50); return true;');
    await waitFor('the reloaded page', () =>
      app.session
        .execute<boolean>('return document.readyState === "complete" && !window.__links;')
        .catch(() => undefined),
    );
    await app.session.execute(SUBSCRIBE);
    await new Promise((r) => setTimeout(r, 500));
    expect(await received(app)).toEqual([]);
  });

  it('forwards a second launch’s link to the running instance exactly once', async () => {
    const second = await secondLaunch(app.dataHome, FORWARDED);
    expect(second.code, second.out).toBe(0);
    await waitFor('the forwarded link', async () =>
      (await received(app)).length ? true : undefined,
    );
    await new Promise((r) => setTimeout(r, 500));
    expect(await received(app)).toEqual([FORWARDED]);
  });
});
