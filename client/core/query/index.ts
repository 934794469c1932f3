export {
  CACHE_STORAGE_KEY,
  MAX_PERSISTED_CACHE_CHARS,
  createCachePersister,
  persister,
} from './cachePersister';
export {
  CACHE_MAX_AGE_MS,
  CACHE_SCHEMA_VERSION,
  CACHE_WRITE_THROTTLE_MS,
  buildCacheBuster,
  invalidateHydratedQueries,
  isStaleFromRestoreOnly,
  persistShouldDehydrateQuery,
  restoreQueryCache,
  startQueryCachePersistence,
  stopQueryCachePersistence,
  type CachePersistence,
} from './cachePersistence';
export {
  applyPersistPolicies,
  persistUnitOf,
  registerPersistPolicy,
  type DehydratedQuery,
  type PersistPolicy,
} from './persistPolicies';
export {
  browserNetworkState,
  isNetworkOnline,
  type NetworkState,
  type NetworkStateSource,
} from './networkState';
export {
  clearCurrentUserClientStorage,
  purgeOfflineCaches,
  purgeOfflineCachesAtLogout,
  type ClientStorageOwner,
} from './offlineCaches';
export {
  connectQueryCacheToNetworkState,
  createNimbrelQueryClient,
  createQueryCache,
  queryClient,
} from './queryCache';
export { QueryCacheProvider, type QueryCacheProviderProps } from './QueryCacheProvider';
export {
  MAX_QUERY_RETRIES,
  isRetriableError,
  queryRetryDelay,
  shouldRetryQuery,
} from './retryPolicy';
