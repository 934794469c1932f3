import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { signInWithEmail } from '../contract/identity';
import { APP_ORIGIN } from '../support/paths';
import { waitFor } from '../support/process';
import { startService, type Service } from '../support/service';
import type { ShellApp } from '../support/shell';
import {
  launchShellAgainst,
  submitProviderPage,
  waitForQuietNetwork,
} from '../support/shell-signin';

// A signed JWT: three base64url parts joined by dots. Ciphertext in storage is plain base64 and
// never has that shape, so a hit means a token was stored in the clear.
const JWT = /eyJ[A-Za-z0-9_-]{10,}\.eyJ[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]{10,}/;
// The stand-in's refresh tokens and their stored SHA-256 digests are 43 base64url characters.
const TOKEN_LENGTH = 43;
const BASE64URL_RUN = new RegExp(`[A-Za-z0-9_-]{${TOKEN_LENGTH},}`, 'g');

// The running shell creates and deletes journal files while we read: a vanished file is skipped.
function ifPresent<T>(read: () => T, absent: T): T {
  try {
    return read();
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === 'ENOENT') return absent;
    throw error;
  }
}

function filesUnder(dir: string): string[] {
  return ifPresent(() => readdirSync(dir), []).flatMap((name) => {
    const full = path.join(dir, name);
    const st = ifPresent(() => statSync(full), undefined);
    return st?.isDirectory() ? filesUnder(full) : st?.isFile() ? [full] : [];
  });
}

/**
 * A file's bytes as text both ways it may hold text: WebKit keeps web storage in SQLite as
 * UTF-16, at odd or even offsets, so a byte-wise scan alone would miss it.
 */
function textsOf(file: string): string[] {
  const bytes = ifPresent(() => readFileSync(file), Buffer.alloc(0));
  return [
    bytes.toString('latin1'),
    bytes.toString('utf16le'),
    bytes.subarray(1).toString('utf16le'),
  ];
}

/** Every 43-character window of every base64url run (tokens may sit next to other such text). */
function tokenWindows(text: string): string[] {
  const out: string[] = [];
  for (const [run] of text.matchAll(BASE64URL_RUN)) {
    for (let i = 0; i + TOKEN_LENGTH <= run.length; i++) out.push(run.slice(i, i + TOKEN_LENGTH));
  }
  return out;
}

// The provider's own sign-in session cookie belongs in the cookie jar; the stand-in keeps its digest
// beside the refresh tokens started in that browser, so it must not count as a kept token.
const withoutProviderSession = (text: string) =>
  text.replace(/nimbrel_idp_session[A-Za-z0-9_-]*/g, '');

const digestOf = (text: string) => createHash('sha256').update(text).digest('base64url');

// Sign-in inside the real shell: the identity provider's page in the main view, its redirect back
// to the app's own scheme, several profiles, and tokens kept encrypted in the shell's data folder.
// One launch plays one person's machine through the whole story: each launch costs seconds.
describe('desktop shell sign-in and profiles, one story in order (each test continues the previous one)', () => {
  let service: Service;
  let app: ShellApp;

  /**
   * Tokens in the clear anywhere in the shell's data folder: JWTs by their shape, refresh tokens
   * by their digest, since the stand-in keeps only SHA-256 digests of those it issued.
   */
  const scanDataFolder = (): string[] => {
    const issued = new Set(
      filesUnder(service.dataDir)
        .filter((f) => path.basename(f).startsWith('service.db'))
        .flatMap((f) => tokenWindows(ifPresent(() => readFileSync(f, 'latin1'), ''))),
    );
    expect(issued.size).toBeGreaterThan(0);
    return filesUnder(app.dataHome).flatMap((file) => {
      const texts = textsOf(file);
      const where = path.relative(app.dataHome, file);
      return [
        ...(texts.some((text) => JWT.test(text)) ? [`access ${where}`] : []),
        ...(texts.some((text) =>
          tokenWindows(withoutProviderSession(text)).some((w) => issued.has(digestOf(w))),
        )
          ? [`refresh ${where}`]
          : []),
      ];
    });
  };

  const has = (testId: string) =>
    app.session.execute<boolean>(`return !!document.querySelector('[data-testid="${testId}"]');`);
  const click = (testId: string, index = 0) =>
    app.session.execute(
      `document.querySelectorAll('[data-testid="${testId}"]')[args[0]].click();`,
      index,
    );
  const waitForTestId = (testId: string) =>
    waitFor(`[data-testid="${testId}"]`, () => has(testId), 30_000);
  const storageOfPage = () =>
    app.session.execute<{ local: Record<string, string>; session: Record<string, string> }>(
      'return { local: { ...localStorage }, session: { ...sessionStorage } };',
    );
  const profileEntries = async () => {
    await app.session.navigate(`${APP_ORIGIN}/profile`);
    await waitForTestId('profile-screen');
    return app.session.execute<string[]>(
      `return [...document.querySelectorAll('[data-testid="profile-account"]')]
         .map((e) => e.textContent);`,
    );
  };
  /** Waits for the toast that greets the account after a reload. */
  const expectGreetingFor = async (email: string) => {
    const text = await waitFor(
      'the "Logged into" greeting',
      () =>
        app.session.execute<string | null>(
          `return document.querySelector('[data-testid="account-switch-toast"]')?.textContent ?? null;`,
        ),
      30_000,
      50,
    );
    expect(text).toContain('Logged into');
    expect(text).toContain(email);
  };

  const signInAs = async (email: string) => {
    await submitProviderPage(app.session, service, email);
    await waitForTestId('signed-in-area');
  };

  const addProfile = async (email: string) => {
    await profileEntries();
    await click('manage-profiles');
    await click('add-profile');
    await waitFor(
      'the identity provider',
      async () => (await app.session.url()).startsWith(`${service.origin}/authorize`),
      30_000,
    );
    // The provider must ask for credentials even when it could reuse its own session.
    expect(new URL(await app.session.url()).searchParams.get('prompt')).toBe('login');
    await signInAs(email);
    // The greeting is stored once the account is saved: only then is the story safe to go on.
    await expectGreetingFor(email);
  };
  const storedAccountCount = async () => {
    const { local } = await storageOfPage();
    return (JSON.parse(local.multiAccounts ?? '[]') as unknown[]).length;
  };

  beforeAll(async () => {
    service = await startService();
    app = await launchShellAgainst(service);
  });
  afterAll(async () => {
    await app?.close();
    await service?.close();
  });

  it('signs in through the provider page and comes back to the app scheme', async () => {
    await waitForTestId('login-screen');
    await click('login-email');
    await signInAs('dana@example.test');
    expect((await app.session.url()).startsWith(APP_ORIGIN)).toBe(true);
  });

  it('stays signed in after a reload', async () => {
    await app.session.navigate(`${APP_ORIGIN}/`);
    await waitForTestId('signed-in-area');
  });

  it('adds a second profile and switches between the two with a greeting', async () => {
    await addProfile('erin@example.test');

    const entries = await profileEntries();
    expect(entries).toHaveLength(2);
    expect(entries[0]).toContain('erin@example.test');
    // The switching view lives only until the reload, so watch for it from inside the page.
    const switching = await app.session.execute<string>(
      `const seen = new Promise((resolve) => {
         const observer = new MutationObserver(() => {
           const view = document.querySelector('[data-testid="switching-account"]');
           if (view) {
             observer.disconnect();
             resolve(view.textContent);
           }
         });
         observer.observe(document.body, { childList: true, subtree: true });
       });
       document.querySelectorAll('[data-testid="profile-account"]')[1].click();
       return await seen;`,
    );
    expect(switching).toContain('Switching account...');
    await expectGreetingFor('dana@example.test');
    expect((await profileEntries())[0]).toContain('dana@example.test');
  });

  it('keeps no token in plain text in the web storage, IndexedDB or the data folder', async () => {
    const stored = JSON.stringify(await storageOfPage());
    const idb = await app.session.execute<string>(`
      const out = [];
      for (const info of await indexedDB.databases()) {
        const db = await new Promise((resolve, reject) => {
          const req = indexedDB.open(info.name);
          req.onsuccess = () => resolve(req.result);
          req.onerror = () => reject(req.error);
        });
        for (const name of Array.from(db.objectStoreNames)) {
          const all = await new Promise((resolve, reject) => {
            const req = db.transaction(name).objectStore(name).getAll();
            req.onsuccess = () => resolve(req.result);
            req.onerror = () => reject(req.error);
          });
          out.push(JSON.stringify(all));
        }
        db.close();
      }
      return out.join('\\n');`);
    // Both accounts' provider caches are stored (one live, one as a snapshot).
    expect(Object.keys(JSON.parse(stored).local).filter((k) => k.includes('@@'))).not.toEqual([]);
    for (const text of [stored, idb]) {
      expect(text).not.toMatch(JWT);
      expect(text).not.toMatch(/(access|refresh|id)_token/);
    }

    expect(scanDataFolder()).toEqual([]);

    // The same scan must see tokens that do sit in web storage, or it proves nothing.
    const probe = await signInWithEmail(service.origin, 'probe@example.test');
    await app.session.execute(
      `localStorage.setItem('scan-probe-access', args[0]);
       localStorage.setItem('scan-probe-refresh', args[1]);`,
      probe.accessToken,
      probe.refreshToken,
    );
    await waitFor(
      'the scan to find both planted tokens',
      () => {
        const kinds = new Set(scanDataFolder().map((hit) => hit.split(' ')[0]));
        return kinds.has('access') && kinds.has('refresh');
      },
      30_000,
      500,
    );
    await app.session.execute(
      `localStorage.removeItem('scan-probe-access');
       localStorage.removeItem('scan-probe-refresh');`,
    );
  });

  it('shows the account-deleted screen and restores the account', async () => {
    const { accessToken } = await signInWithEmail(service.origin, 'dana@example.test');
    const del = await fetch(`${service.origin}/api/v1/users/me`, {
      method: 'DELETE',
      headers: { Authorization: `Bearer ${accessToken}` },
    });
    expect(del.ok).toBe(true);
    await app.session.navigate(`${APP_ORIGIN}/`);
    await waitForTestId('account-deleted-screen');
    await click('account-restore');
    await click('account-restore').catch(() => undefined);
    await waitForTestId('signed-in-area');
    const restored = await fetch(`${service.origin}/api/v1/users`, {
      method: 'PUT',
      headers: { Authorization: `Bearer ${accessToken}` },
    });
    expect(restored.status).toBe(200);
  });

  it('logs out of one profile, then out of all of them', async () => {
    await profileEntries();
    await click('logout');
    await waitFor('one account to remain', async () => (await storedAccountCount()) === 1);
    await waitForTestId('signed-in-area');
    const left = await profileEntries();
    expect(left).toHaveLength(1);
    expect(left[0]).toContain('erin@example.test');

    await addProfile('frank@example.test');
    expect(await profileEntries()).toHaveLength(2);
    await click('manage-profiles');
    await click('logout-all-profiles');
    await waitForTestId('login-screen');
    const { local, session } = await storageOfPage();
    const leftovers = [...Object.keys(local), ...Object.keys(session)].filter(
      (key) =>
        key.includes('@@') ||
        ['multiAccounts', 'activeAccountId', 'session_activeAccountId'].includes(key),
    );
    expect(leftovers).toEqual([]);
  });

  it('ends the session when the service says "Please log in again."', async () => {
    await click('login-email');
    await signInAs('gale@example.test');
    await waitForQuietNetwork(app.session);
    await service.testSwitch('/__test/auth-fault', {
      email: 'gale@example.test',
      fault: 'session_ended',
    });
    await app.session.navigate(`${APP_ORIGIN}/`);
    await waitForTestId('login-screen');
  });
});
