import type { ProviderUser } from '../auth/accountId';
import type { AccountRecord } from '../auth/accounts';

/**
 * The session state the signed-in gate and the account screens read. Plain TypeScript: screens
 * read it through `useSessionState`, start-up code and tests drive it directly.
 */
export interface SessionState {
  /** The identity provider's user, or null when signed out. */
  readonly user: ProviderUser | null;
  readonly isLoading: boolean;
  readonly isAuthenticated: boolean;
  /** The identity provider's error (a failed callback), or null. */
  readonly error: Error | null;
  readonly isInitialized: boolean;
  readonly isAccountDeleted: boolean;
  /** Set when the service could not be reached during initialisation. */
  readonly networkError: Error | null;
  readonly accounts: readonly AccountRecord[];
  readonly activeAccountId: string | undefined;
  readonly isSwitchingAccount: boolean;
  readonly switchError: Error | null;
}

type Listener = () => void;

export interface SessionStore {
  getState(): SessionState;
  /** Merges the given fields into the state; listeners hear of it only when something changed. */
  setState(patch: Partial<SessionState>): void;
  subscribe(listener: Listener): () => void;
}

export const INITIAL_SESSION_STATE: SessionState = Object.freeze({
  user: null,
  isLoading: true,
  isAuthenticated: false,
  error: null,
  isInitialized: false,
  isAccountDeleted: false,
  networkError: null,
  accounts: [],
  activeAccountId: undefined,
  isSwitchingAccount: false,
  switchError: null,
});

export function createSessionStore(initial: SessionState = INITIAL_SESSION_STATE): SessionStore {
  let state = initial;
  const listeners = new Set<Listener>();
  return {
    getState: () => state,
    setState(patch) {
      const keys = Object.keys(patch) as (keyof SessionState)[];
      if (keys.every((key) => Object.is(state[key], patch[key]))) return;
      state = { ...state, ...patch };
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** The window's one session. */
export const sessionStore = createSessionStore();
