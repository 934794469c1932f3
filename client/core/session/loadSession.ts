import type { SessionStore } from './sessionStore';

/**
 * Settles the session once the identity provider has answered. Signing in is not part of this
 * build yet, so there is never a stored account to restore and the answer is always "signed out".
 */
export async function loadSession(store: SessionStore): Promise<void> {
  await Promise.resolve();
  store.setState({ isLoading: false, isAuthenticated: false, error: null });
}
