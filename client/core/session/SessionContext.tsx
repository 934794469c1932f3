import { createContext, useContext, useEffect, useSyncExternalStore, type ReactNode } from 'react';
import { loadSession } from './loadSession';
import {
  sessionStore as windowSessionStore,
  type SessionState,
  type SessionStore,
} from './sessionStore';

const SessionStoreContext = createContext<SessionStore>(windowSessionStore);

/**
 * Makes the session available below it and starts loading it. Later this also hosts the identity
 * provider and the persisted query cache, which must not be drawn before the provider is ready.
 */
export function SessionProvider({
  store = windowSessionStore,
  children,
}: {
  store?: SessionStore;
  children: ReactNode;
}) {
  useEffect(() => {
    if (store.getState().isLoading) void loadSession(store);
  }, [store]);
  return <SessionStoreContext.Provider value={store}>{children}</SessionStoreContext.Provider>;
}

export function useSessionState(): SessionState {
  const store = useContext(SessionStoreContext);
  return useSyncExternalStore(store.subscribe, store.getState);
}
