import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { APP_ORIGIN } from '../support/paths';
import { waitFor } from '../support/process';
import { startService, type Service } from '../support/service';
import { launchShell, type ShellApp } from '../support/shell';

// A signed JWT: three base64url parts joined by dots. Ciphertext in storage is plain base64 and
// never has that shape, so a hit means a token was stored in the clear.
const JWT = /eyJ[A-Za-z0-9_-]{10,}\.eyJ[A-Za-z0-9_-]{10,}\.[A-Za-z0-9_-]{10,}/;

function filesUnder(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    const st = statSync(full);
    return st.isDirectory() ? filesUnder(full) : st.isFile() ? [full] : [];
  });
}

// Sign-in inside the real shell: the identity provider's page in the main view, its redirect back
// to the app's own scheme, and tokens kept encrypted in the shell's data folder.
describe('desktop shell sign-in', () => {
  let service: Service;
  let app: ShellApp;

  const has = (testId: string) =>
    app.session.execute<boolean>(`return !!document.querySelector('[data-testid="${testId}"]');`);
  const click = (testId: string) =>
    app.session.execute(`document.querySelector('[data-testid="${testId}"]').click();`);

  const signInAs = async (email: string) => {
    await waitFor('the identity provider', async () =>
      (await app.session.url()).startsWith(`${service.origin}/authorize`),
    );
    await waitFor('the e-mail field', () =>
      app.session.execute<boolean>(`return !!document.querySelector('input[name="email"]');`),
    );
    await app.session.execute(
      `const input = document.querySelector('input[name="email"]');
       input.value = args[0];
       input.form.requestSubmit();`,
      email,
    );
    await waitFor('the signed-in area', () => has('signed-in-area'), 30_000);
  };

  beforeAll(async () => {
    service = await startService();
    app = await launchShell([
      '--env',
      `apiUrl=${service.origin}`,
      '--env',
      `auth0Domain=${service.origin}`,
    ]);
  });
  afterAll(async () => {
    await app?.close();
    await service?.close();
  });

  it('signs in through the provider page and comes back to the app scheme', async () => {
    await waitFor('the sign-in screen', () => has('login-screen'), 30_000);
    await click('login-email');
    await signInAs('dana@example.test');
    expect((await app.session.url()).startsWith(APP_ORIGIN)).toBe(true);
  });

  it('stays signed in after a reload', async () => {
    await app.session.navigate(`${APP_ORIGIN}/`);
    await waitFor('the signed-in area after reload', () => has('signed-in-area'), 30_000);
  });

  it('keeps no token in plain text in the web storage or the data folder', async () => {
    const stored = await app.session.execute<string>(
      'return JSON.stringify({ ...localStorage }) + JSON.stringify({ ...sessionStorage });',
    );
    expect(stored).not.toMatch(JWT);
    const hits = filesUnder(app.dataHome).filter((f) => JWT.test(readFileSync(f, 'latin1')));
    expect(hits).toEqual([]);
  });
});
