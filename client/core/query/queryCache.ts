import { onlineManager, QueryClient } from '@tanstack/react-query';
import { browserNetworkState, isNetworkOnline, type NetworkStateSource } from './networkState';
import { queryRetryDelay, shouldRetryQuery } from './retryPolicy';

// Persisted entries are only written while they are in memory; a day keeps what a working day
// touched without letting a long-running window grow without bound.
const UNUSED_ENTRY_LIFETIME_MS = 24 * 60 * 60 * 1000;

/** A query cache with the client's defaults: offline-first, and retries only where they help. */
export function createNimbrelQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        networkMode: 'offlineFirst',
        retry: shouldRetryQuery,
        retryDelay: queryRetryDelay,
        gcTime: UNUSED_ENTRY_LIFETIME_MS,
      },
      mutations: {
        networkMode: 'offlineFirst',
        retry: false,
      },
    },
  });
}

/** The window's query cache. */
export const queryClient: QueryClient = createNimbrelQueryClient();

/** Start-up hook: the window's cache exists from the first import; this hands it out. */
export function createQueryCache(): QueryClient {
  return queryClient;
}

/**
 * Makes the cache's online state follow the system's network state; queries paused while offline
 * resume when it returns. Returns a function that disconnects it again.
 */
export function connectQueryCacheToNetworkState(
  source: NetworkStateSource = browserNetworkState(),
): () => void {
  onlineManager.setEventListener((setOnline) => {
    setOnline(isNetworkOnline(source.current()));
    return source.subscribe((state) => setOnline(isNetworkOnline(state)));
  });
  return () => onlineManager.setEventListener(() => undefined);
}
