import { getActiveAccountId } from '../auth/accounts';
import { authSetting } from '../auth/authConfig';
import { restoreSDKSession, withSdkLock } from '../auth/sdkSession';
import { runAuth0UrlMigration } from '../auth/urlMigration';
import { ENV } from '../env/env';
import { isAuthCallback, stripCallbackKeys } from './signInRedirect';

const LOG_PREFIX = '[Auth]';

let restored: Promise<void> = Promise.resolve();
let callbackUrl: string | undefined;

/**
 * Start-up step before anything is drawn: migrates stored account ids after a tenant change,
 * then puts this window's account back into the provider's cache so the provider starts as it.
 * A sign-in callback's address is taken off the location bar at once (its code must not end up
 * in a return path or the history) and kept for the provider to complete.
 */
export function restoreIdentityProviderSession(): void {
  runAuth0UrlMigration({ current: ENV.auth0Domain, previous: authSetting('auth0PreviousDomain') });
  const location = globalThis.location;
  if (location && isAuthCallback(location.search)) {
    callbackUrl = location.href;
    globalThis.history?.replaceState(
      globalThis.history.state,
      '',
      stripCallbackKeys(new URL(location.href)),
    );
  }
  const activeId = getActiveAccountId();
  if (!activeId) return;
  restored = withSdkLock(() => restoreSDKSession(activeId)).then(
    () => undefined,
    (error: unknown) =>
      console.warn(LOG_PREFIX, 'The stored session could not be restored:', error),
  );
}

/** Resolves once the start-up restore has finished (successfully or not). */
export function identityProviderRestored(): Promise<void> {
  return restored;
}

/** The sign-in callback address this page was opened with, taken once. */
export function takeAuthCallbackUrl(): string | undefined {
  const url = callbackUrl;
  callbackUrl = undefined;
  return url;
}
