import { createContext, useContext, useEffect, useSyncExternalStore, type ReactNode } from 'react';
import { useNavigate } from 'react-router';
import { APP_VERSION } from '../env/appManifest';
import { QueryCacheProvider } from '../query/QueryCacheProvider';
import { CenteredView } from '../ui/CenteredView';
import { Spinner } from '../ui/Spinner';
import { KeyProtectionNotice } from './KeyProtectionNotice';
import type { SessionService } from './sessionService';
import {
  sessionStore as windowSessionStore,
  type SessionState,
  type SessionStore,
} from './sessionStore';
import { loadWindowSession, windowSessionService } from './windowSession';

const LOG_PREFIX = '[Auth]';

interface SessionContextValue {
  store: SessionStore;
  service: () => SessionService;
  load: () => Promise<string | undefined>;
}

const SessionContext = createContext<SessionContextValue>({
  store: windowSessionStore,
  service: windowSessionService,
  load: loadWindowSession,
});

/**
 * Hosts the identity provider and the persisted query cache. Nothing below is drawn until the
 * provider has loaded, because the cache is keyed by the signed-in user.
 */
export function SessionProvider({
  store = windowSessionStore,
  service = windowSessionService,
  load = loadWindowSession,
  children,
}: {
  store?: SessionStore;
  service?: () => SessionService;
  load?: () => Promise<string | undefined>;
  children: ReactNode;
}) {
  const navigate = useNavigate();
  const state = useSyncExternalStore(store.subscribe, store.getState);

  useEffect(() => {
    if (!store.getState().isLoading) return;
    let live = true;
    load().then(
      (returnTo) => {
        if (live && returnTo) void navigate(returnTo, { replace: true });
      },
      (error: unknown) => {
        console.error(LOG_PREFIX, 'The identity provider could not start:', error);
        store.setState({ isLoading: false, isAuthenticated: false, user: null });
      },
    );
    return () => {
      live = false;
    };
  }, [store, load, navigate]);

  useEffect(() => {
    if (state.isLoading) return;
    const onFocus = () => void service().onWindowFocus();
    const onOnline = () => service().onNetworkRestored();
    window.addEventListener('focus', onFocus);
    window.addEventListener('online', onOnline);
    return () => {
      window.removeEventListener('focus', onFocus);
      window.removeEventListener('online', onOnline);
    };
  }, [state.isLoading, service]);

  return (
    <SessionContext.Provider value={{ store, service, load }}>
      <QueryCacheProvider
        ready={!state.isLoading}
        subject={state.user?.sub}
        clientVersion={APP_VERSION}
      >
        {state.isLoading ? (
          <CenteredView testId="session-loading">
            <Spinner size="large" />
          </CenteredView>
        ) : (
          children
        )}
        <KeyProtectionNotice />
      </QueryCacheProvider>
    </SessionContext.Provider>
  );
}

export function useSessionState(): SessionState {
  const { store } = useContext(SessionContext);
  return useSyncExternalStore(store.subscribe, store.getState);
}

/** The session operations (sign-in, switching, sign-out) of this window. */
export function useSessionService(): SessionService {
  return useContext(SessionContext).service();
}
