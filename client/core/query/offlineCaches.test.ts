import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DraftsStore } from '../stores/namedStores';
import { setSessionItem } from '../stores/directAccess';
import { configureStorageBackends } from '../stores/storageBackends';
import { installMemoryStorage, type MemoryStorage } from '../stores/testing';
import { buildCacheBuster, startQueryCachePersistence } from './cachePersistence';
import { clearCurrentUserClientStorage, purgeOfflineCachesAtLogout } from './offlineCaches';
import { queryClient } from './queryCache';

const KEY = 'nimbrel-rq-cache';
let local: MemoryStorage;

beforeEach(() => {
  vi.useFakeTimers();
  ({ local } = installMemoryStorage());
});

afterEach(() => {
  queryClient.clear();
  configureStorageBackends(undefined);
  vi.useRealTimers();
});

async function persistOneEntry() {
  await startQueryCachePersistence({ buster: buildCacheBuster('1', 'auth0|u1') }).restored;
  queryClient.setQueryData(['rooms'], ['r1']);
  await vi.advanceTimersByTimeAsync(1000);
  expect(local.getItem(KEY)).not.toBeNull();
}

describe('offline cache purges', () => {
  it('at sign-out removes the persisted and in-memory caches, and no pending write revives them', async () => {
    await persistOneEntry();
    queryClient.setQueryData(['rooms'], ['r1', 'r2']);
    purgeOfflineCachesAtLogout('auth0|u1');
    expect(local.getItem(KEY)).toBeNull();
    expect(queryClient.getQueryCache().getAll()).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(5000);
    expect(local.getItem(KEY)).toBeNull();
  });

  it("on account deletion removes that user's keys only, then the caches", async () => {
    setSessionItem('session_currentUser', { id: 'u1' });
    DraftsStore.set({ r1: 'draft' });
    local.setItem('u1:colorMode', '"dark"');
    local.setItem('u10:drafts', '{}');
    local.setItem('u2:drafts', '{}');
    local.setItem('multiAccounts', '[]');
    const drafts = vi.fn();
    DraftsStore.subscribe(drafts);
    await persistOneEntry();

    clearCurrentUserClientStorage({ auth0Subject: 'auth0|u1', internalUserId: 'u1' });

    const keys = Array.from({ length: local.length }, (_, i) => local.key(i)).sort();
    expect(keys).toEqual(['multiAccounts', 'u10:drafts', 'u2:drafts']);
    expect(drafts).toHaveBeenCalledWith({});
    expect(queryClient.getQueryCache().getAll()).toHaveLength(0);
  });
});
