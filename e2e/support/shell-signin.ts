import { waitFor } from './process';
import type { Service } from './service';
import { launchShell, type ShellApp } from './shell';
import type { Session } from './webdriver';

/**
 * Starts the shell with its API and identity provider pointed at the stand-in (the API at
 * `options.apiOrigin` instead when a test puts a front before it); in `options.dataHome` when
 * given, which it then leaves in place for a relaunch (the caller removes it).
 */
export function launchShellAgainst(
  service: Service,
  extraArgs: string[] = [],
  options: { dataHome?: string; apiOrigin?: string } = {},
): Promise<ShellApp> {
  const { dataHome, apiOrigin = service.origin } = options;
  return launchShell(
    ['--env', `apiUrl=${apiOrigin}`, '--env', `auth0Domain=${service.origin}`, ...extraArgs],
    {},
    dataHome ? { dataHome, keepDataHome: true } : {},
  );
}

/**
 * Finishes a sign-in the app has started: waits for the stand-in's provider page and submits it
 * with the e-mail. The caller waits for whatever the app shows next.
 */
export async function submitProviderPage(
  session: Session,
  service: Service,
  email: string,
): Promise<void> {
  await waitFor(
    'the identity provider',
    async () => (await session.url()).startsWith(`${service.origin}/authorize`),
    30_000,
  );
  await waitFor('the e-mail field', () =>
    session.execute<boolean>(`return !!document.querySelector('input[name="email"]');`),
  );
  await session.execute(
    `const input = document.querySelector('input[name="email"]');
     input.value = args[0];
     input.form.requestSubmit();`,
    email,
  );
}

/**
 * Waits until the page has finished no new request for a second, the WebDriver stand-in for
 * Playwright's "networkidle". A test switch that answers "the next request" needs the page's own
 * start-up requests out of the way first.
 */
export async function waitForQuietNetwork(session: Session): Promise<void> {
  let last = -1;
  let stableSince = Date.now();
  await waitFor(
    'a quiet network',
    async () => {
      const count = await session.execute<number>(
        "return performance.getEntriesByType('resource').length;",
      );
      if (count !== last) {
        last = count;
        stableSince = Date.now();
        return false;
      }
      return Date.now() - stableSince >= 1000;
    },
    30_000,
    200,
  );
}
