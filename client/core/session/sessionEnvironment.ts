import type { ProviderUser } from '../auth/accountId';
import type { SessionStore } from './sessionStore';

export interface AuthAppState {
  returnTo?: string;
}

/** The part of the identity provider's client the session uses. */
export interface AuthClientLike {
  getUser(): Promise<ProviderUser | undefined>;
  getTokenSilently(options?: {
    cacheMode?: 'on' | 'off' | 'cache-only';
    authorizationParams?: { audience?: string; scope?: string };
  }): Promise<string | undefined>;
  loginWithRedirect(options: {
    authorizationParams?: Record<string, string | undefined>;
    appState?: AuthAppState;
  }): Promise<void>;
  handleRedirectCallback(url?: string): Promise<{ appState?: AuthAppState }>;
  logout(options?: { logoutParams?: { returnTo?: string } }): Promise<void>;
}

/** What the session needs from the page; tests pass fakes. */
export interface SessionEnvironment {
  domain: string;
  audience: string;
  /** The page's origin: where sign-out returns to. */
  origin: string;
  /** Loads the client afresh at `path` (an account change rebuilds everything). */
  reload(path: string): void;
  isOnline(): boolean;
  now(): number;
  /** Cancels running queries and empties the window's query cache. */
  clearQueryCache(): void;
  /** Removes the persisted query cache too (sign-out). */
  purgePersistedQueryCache(): void;
}

/** The window's session state, the provider's client and the page: what every part works on. */
export interface SessionDeps {
  readonly store: SessionStore;
  readonly client: AuthClientLike;
  readonly env: SessionEnvironment;
}

export const LOG_PREFIX = '[Auth]';
