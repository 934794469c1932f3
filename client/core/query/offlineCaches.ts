import { listKeys, removeText } from '../stores/storageBackends';
import { notifyAllUserChannels } from '../stores/storeEvents';
import { CACHE_STORAGE_KEY } from '../stores/storeKeys';
import { stopQueryCachePersistence } from './cachePersistence';
import { queryClient } from './queryCache';

/**
 * Forgets every cached service answer: the persisted copy first, then the one in memory. The
 * persistence stops too, so no pending write brings the old entries back.
 */
export function purgeOfflineCaches(_subject?: string): void {
  stopQueryCachePersistence();
  removeText('local', CACHE_STORAGE_KEY);
  queryClient.clear();
}

/** The same purge, at sign-out. */
export function purgeOfflineCachesAtLogout(subject?: string): void {
  purgeOfflineCaches(subject);
}

export interface ClientStorageOwner {
  auth0Subject?: string;
  internalUserId?: string;
}

/** Removes everything stored for this service user (account deletion), then the offline caches. */
export function clearCurrentUserClientStorage({
  auth0Subject,
  internalUserId,
}: ClientStorageOwner): void {
  if (internalUserId) {
    const prefix = `${internalUserId}:`;
    for (const key of listKeys('local')) {
      if (key.startsWith(prefix)) removeText('local', key);
    }
    notifyAllUserChannels();
  }
  purgeOfflineCaches(auth0Subject);
}
