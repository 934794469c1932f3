import { getActiveAccountId } from '../auth/accounts';
import { APPLE_CONNECTION, EMAIL_CONNECTION, GOOGLE_CONNECTION } from '../auth/authConfig';
import { safeReturnTo } from '../auth/safeReturnTo';
import { saveSDKSession, withSdkLock } from '../auth/sdkSession';
import { removeSessionItem, setSessionText } from '../stores/directAccess';
import { ADD_ACCOUNT_IN_PROGRESS_KEY, JUST_LOGGED_IN_KEY } from '../stores/storeKeys';
import { clearAddFlag } from './sessionFlags';
import type { AuthClientLike } from './sessionEnvironment';

const CALLBACK_KEYS = ['code', 'state', 'iss', 'error', 'error_description'];

export interface LoginOptions {
  returnTo?: string;
  addAccount?: boolean;
  connection?: string;
  loginHint?: string;
}

/** The callback query of the identity provider, when the page was opened with one. */
export function isAuthCallback(search: string): boolean {
  const params = new URLSearchParams(search);
  return params.has('state') && (params.has('code') || params.has('error'));
}

export function stripCallbackKeys(url: URL): string {
  for (const key of CALLBACK_KEYS) url.searchParams.delete(key);
  const query = url.searchParams.toString();
  return url.pathname + (query ? `?${query}` : '') + url.hash;
}

/**
 * Starts a sign-in: marks the window as signing in (and adding a profile, parking the current
 * account's tokens first), then leaves for the provider's page.
 */
export async function startSignIn(
  client: AuthClientLike,
  { returnTo, addAccount = false, connection, loginHint }: LoginOptions = {},
): Promise<void> {
  setSessionText(JUST_LOGGED_IN_KEY, 'true');
  try {
    if (addAccount) {
      setSessionText(ADD_ACCOUNT_IN_PROGRESS_KEY, 'true');
      const activeId = getActiveAccountId();
      if (activeId) await withSdkLock(() => saveSDKSession(activeId));
    }
    const authorizationParams: Record<string, string | undefined> = {};
    // The provider must ask for credentials even when it could reuse its own session.
    if (addAccount) authorizationParams.prompt = 'login';
    if (connection) authorizationParams.connection = connection;
    if (loginHint) authorizationParams.login_hint = loginHint;
    await client.loginWithRedirect({
      authorizationParams,
      ...(returnTo ? { appState: { returnTo: safeReturnTo(returnTo) } } : {}),
    });
  } catch (error) {
    removeSessionItem(JUST_LOGGED_IN_KEY);
    clearAddFlag();
    throw error;
  }
}

export const CONNECTIONS = {
  google: GOOGLE_CONNECTION,
  apple: APPLE_CONNECTION,
  email: EMAIL_CONNECTION,
} as const;
