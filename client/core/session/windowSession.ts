import { authRedirectUri } from '../auth/authConfig';
import { ENV } from '../env/env';
import { purgeOfflineCachesAtLogout } from '../query/offlineCaches';
import { queryClient } from '../query/queryCache';
import { createAuthClient } from './authClient';
import { identityProviderRestored, takeAuthCallbackUrl } from './restoreIdentityProviderSession';
import { SessionService } from './sessionService';
import { sessionStore } from './sessionStore';

let service: SessionService | undefined;

/** This window's session service, made on first use. */
export function windowSessionService(): SessionService {
  service ??= new SessionService(sessionStore, createAuthClient(ENV), {
    domain: ENV.auth0Domain,
    audience: ENV.auth0Audience,
    origin: authRedirectUri(),
    reload: (path) => window.location.replace(path),
    isOnline: () => navigator.onLine !== false,
    now: () => Date.now(),
    clearQueryCache: () => {
      void queryClient.cancelQueries();
      queryClient.clear();
    },
    purgePersistedQueryCache: () => purgeOfflineCachesAtLogout(sessionStore.getState().user?.sub),
  });
  return service;
}

let loading: Promise<string | undefined> | undefined;

/**
 * Loads the window's session once start-up restored it; resolves to a path to go to, if any.
 * A provider mounted again while a load runs shares it instead of racing it; a finished load
 * runs again only if the session was put back into loading.
 */
export function loadWindowSession(): Promise<string | undefined> {
  if (!loading) {
    const load = identityProviderRestored().then(() =>
      windowSessionService().load(takeAuthCallbackUrl()),
    );
    loading = load;
    const settle = () => {
      if (loading === load) loading = undefined;
    };
    load.then(settle, settle);
  }
  return loading;
}
