/**
 * The session state the signed-in gate reads. Plain TypeScript: screens read it through
 * `useSessionState`, start-up code and tests drive it directly.
 */

export interface SessionState {
  readonly isLoading: boolean;
  readonly isAuthenticated: boolean;
  readonly error: Error | null;
}

type Listener = () => void;

export interface SessionStore {
  getState(): SessionState;
  setState(next: SessionState): void;
  subscribe(listener: Listener): () => void;
}

export const INITIAL_SESSION_STATE: SessionState = Object.freeze({
  isLoading: true,
  isAuthenticated: false,
  error: null,
});

export function createSessionStore(initial: SessionState = INITIAL_SESSION_STATE): SessionStore {
  let state = initial;
  const listeners = new Set<Listener>();
  return {
    getState: () => state,
    setState(next) {
      if (next === state) return;
      state = next;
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
