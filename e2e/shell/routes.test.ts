import { afterAll, beforeAll, describe, it } from 'vitest';
import { APP_ORIGIN } from '../support/paths';
import { waitFor } from '../support/process';
import { startService, type Service } from '../support/service';
import type { ShellApp } from '../support/shell';
import { launchShellAgainst, submitProviderPage } from '../support/shell-signin';

// Old and short addresses inside the real shell: the app scheme's asset table serves the entry
// page for every path and the router moves the signed-in user on, keeping the query.
describe('desktop shell routes', () => {
  let service: Service;
  let app: ShellApp;

  const has = (testId: string) =>
    app.session.execute<boolean>(`return !!document.querySelector('[data-testid="${testId}"]');`);

  beforeAll(async () => {
    service = await startService();
    app = await launchShellAgainst(service);
    await waitFor('the sign-in screen', () => has('login-screen'), 30_000);
    await app.session.execute(`document.querySelector('[data-testid="login-email"]').click();`);
    await submitProviderPage(app.session, service, 'dana@example.test');
    await waitFor('the signed-in area', () => has('signed-in-area'), 30_000);
  });
  afterAll(async () => {
    await app?.close();
    await service?.close();
  });

  it.each([
    ['/workspace/connectors?x=1', '/settings/connectors?x=1'],
    ['/workspace?x=1', '/settings/people?x=1'],
    ['/workspace/settings?x=1&y=%C3%A9', '/settings/workspace?x=1&y=%C3%A9'],
    ['/settings', '/settings/account'],
  ])('%s ends on %s', async (from, to) => {
    await app.session.navigate(`${APP_ORIGIN}${from}`);
    await waitFor(
      `${to} after opening ${from}`,
      async () => (await app.session.url()) === `${APP_ORIGIN}${to}`,
      30_000,
    );
    await waitFor('the signed-in area', () => has('signed-in-area'), 30_000);
  });
});
