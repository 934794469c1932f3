import { mkdtempSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { APP_ORIGIN } from '../support/paths';
import { waitFor } from '../support/process';
import { startService, type Service } from '../support/service';
import { removeDataHome, secondLaunch, type ShellApp } from '../support/shell';
import { launchShellAgainst, submitProviderPage } from '../support/shell-signin';

// How often each story is played: a write cut short shows up only some of the time.
const ROUNDS = 3;

/**
 * A script for the page: the moment the signed-in area appears, `action` runs, with no delay
 * between the two. Returns false until the page is back on the app's origin after the provider.
 */
const onSignedIn = (action: string) => `
  if (location.origin !== ${JSON.stringify(APP_ORIGIN)}) return false;
  if (window.__onSignedIn) return true;
  window.__onSignedIn = true;
  const act = () => { ${action} };
  const shown = () => document.querySelector('[data-testid="signed-in-area"]');
  if (shown()) { act(); return true; }
  new MutationObserver((_, observer) => {
    if (!shown()) return;
    observer.disconnect();
    act();
  }).observe(document, { childList: true, subtree: true });
  return true;`;

// Signing in must be durable the moment the signed-in area shows: another address opened at once,
// or the window closed at once, finds the session stored. Each round is a new person on a fresh
// data folder, so the rounds share nothing.
describe('sign-in that lasts, in the desktop shell', () => {
  let service: Service;
  const homes: string[] = [];

  const freshHome = () => {
    const home = mkdtempSync(path.join(os.tmpdir(), 'nimbrel-e2e-durable-'));
    homes.push(home);
    return home;
  };
  const has = (app: ShellApp, testId: string) =>
    app.session.execute<boolean>(`return !!document.querySelector('[data-testid="${testId}"]');`);
  /** What the window settles on: the signed-in area or the sign-in screen. */
  const settledScreen = (app: ShellApp) =>
    waitFor(
      'the signed-in area or the sign-in screen',
      async () =>
        (await has(app, 'signed-in-area'))
          ? 'signed-in'
          : (await has(app, 'login-screen'))
            ? 'signed-out'
            : undefined,
      30_000,
      50,
    );
  /** Signs in as `email` and runs `action` in the page the moment the signed-in area appears. */
  const signInThen = async (app: ShellApp, email: string, action: string) => {
    await waitFor('the sign-in screen', () => has(app, 'login-screen'), 30_000);
    await app.session.execute(`document.querySelector('[data-testid="login-email"]').click();`);
    await submitProviderPage(app.session, service, email);
    await waitFor(
      'the page back from the provider',
      () => app.session.execute<boolean>(onSignedIn(action)).catch(() => false),
      30_000,
      5,
    );
  };
  /**
   * Runs `before` in a shell on a fresh data folder, which must end with the app quitting, then
   * `after` in a new shell on the same folder.
   */
  const acrossRelaunch = async (
    before: (app: ShellApp) => Promise<void>,
    after: (app: ShellApp) => Promise<void>,
  ) => {
    const home = freshHome();
    const first = await launchShellAgainst(service, [], { dataHome: home });
    try {
      await before(first);
      // Quit: the process ends (asking the driver instead may hang once its browser is gone).
      await waitFor('the app to quit', () => first.exited(), 30_000, 100);
    } finally {
      await first.close();
    }
    const again = await launchShellAgainst(service, [], { dataHome: home });
    try {
      await again.session.navigate(`${APP_ORIGIN}/`);
      await after(again);
    } finally {
      await again.close();
    }
  };

  beforeAll(async () => {
    service = await startService();
  });
  afterAll(async () => {
    await service?.close();
    for (const home of homes) await removeDataHome(home);
  });

  // Each round relaunches the shell and signs in again: allow a full test's time per round.
  it(
    'stays signed in when another address is opened the moment the area shows',
    { timeout: ROUNDS * 90_000 },
    async () => {
      for (let round = 0; round < ROUNDS; round++) {
        const app = await launchShellAgainst(service, [], { dataHome: freshHome() });
        try {
          await signInThen(app, `open-${round}@example.test`, `location.assign('/settings');`);
          await waitFor('the new address', async () =>
            (await app.session.url()).startsWith(`${APP_ORIGIN}/settings`),
          );
          expect(await settledScreen(app), `round ${round}`).toBe('signed-in');
        } finally {
          await app.close();
        }
      }
    },
  );

  it(
    'stays signed in when a link is followed the moment the area shows',
    { timeout: ROUNDS * 90_000 },
    async () => {
      for (let round = 0; round < ROUNDS; round++) {
        const app = await launchShellAgainst(service, [], { dataHome: freshHome() });
        try {
          // The page notes the moment; the link goes out as soon as the test sees it.
          await signInThen(app, `link-${round}@example.test`, `window.__areaShownAt = Date.now();`);
          await waitFor(
            'the signed-in area',
            () => app.session.execute<boolean>('return !!window.__areaShownAt;'),
            30_000,
            5,
          );
          const second = await secondLaunch(
            app.dataHome,
            `nimbrel://settings/connectors?round=${round}`,
          );
          expect(second.code, second.out).toBe(0);
          expect(await settledScreen(app), `round ${round}`).toBe('signed-in');
          // And the session is the stored one: a reload finds it.
          await app.session.navigate(`${APP_ORIGIN}/settings`);
          expect(await settledScreen(app), `round ${round} after a reload`).toBe('signed-in');
        } finally {
          await app.close();
        }
      }
    },
  );

  it(
    'stays signed in when the window is closed the moment the area shows',
    { timeout: ROUNDS * 90_000 },
    async () => {
      for (let round = 0; round < ROUNDS; round++) {
        await acrossRelaunch(
          (app) =>
            signInThen(
              app,
              `quit-${round}@example.test`,
              `window.__NIMBREL_HOST__.invoke('window.close');`,
            ),
          async (app) => expect(await settledScreen(app), `round ${round}`).toBe('signed-in'),
        );
      }
    },
  );

  it('lets the page finish what it does before the window closes', async () => {
    await acrossRelaunch(
      async (app) => {
        await app.session.navigate(`${APP_ORIGIN}/`);
        await waitFor('the sign-in screen', () => has(app, 'login-screen'), 30_000);
        // Work the page still has in hand when the close arrives: it holds the page's only
        // thread for a moment, then stores its result. The client's own answer can only follow.
        await app.session.execute(`
          window.__NIMBREL_HOST__.on('before-quit', (request) => {
            const until = Date.now() + 300;
            while (Date.now() < until) {}
            localStorage.setItem('finished-before-quit', JSON.stringify(request));
          });
          window.__NIMBREL_HOST__.invoke('window.close');`);
      },
      async (app) => {
        const stored = await app.session.execute<string | null>(
          `return localStorage.getItem('finished-before-quit');`,
        );
        expect(JSON.parse(stored ?? 'null')).toEqual({ id: 1 });
      },
    );
  });
});
