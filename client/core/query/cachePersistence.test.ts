import { dehydrate, QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { configureStorageBackends } from '../stores/storageBackends';
import { installMemoryStorage, type MemoryStorage } from '../stores/testing';
import { createCachePersister } from './cachePersister';
import {
  buildCacheBuster,
  CACHE_MAX_AGE_MS,
  isStaleFromRestoreOnly,
  persistShouldDehydrateQuery,
  restoreQueryCache,
  startQueryCachePersistence,
  stopQueryCachePersistence,
} from './cachePersistence';
import { createNimbrelQueryClient } from './queryCache';

const KEY = 'nimbrel-rq-cache';
const ALICE = buildCacheBuster('1.138.0', 'auth0|alice');

let local: MemoryStorage;
let client: QueryClient;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2026-12-01T00:00:00Z'));
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  ({ local } = installMemoryStorage());
  client = createNimbrelQueryClient();
});

afterEach(() => {
  stopQueryCachePersistence();
  client.clear();
  configureStorageBackends(undefined);
  vi.useRealTimers();
});

/** What a window of `buster` left in storage `ageMs` ago: one room list. */
function storePersistedCache(buster: string, ageMs = 0) {
  const writer = new QueryClient();
  writer.setQueryData(['rooms', 'w1'], [{ id: 'r1' }]);
  const persisted = { buster, timestamp: Date.now() - ageMs, clientState: dehydrate(writer) };
  local.setItem(KEY, JSON.stringify(persisted));
  writer.clear();
}

describe('cache buster', () => {
  it.each([
    ['1.138.0', 'auth0|alice', '1.138.0-3-auth0|alice'],
    ['', 'auth0|alice', '0-3-auth0|alice'],
    [undefined, null, '0-3-anonymous'],
  ])('version %j and subject %j give %j', (version, subject, expected) => {
    expect(buildCacheBuster(version, subject)).toBe(expected);
  });
});

describe('restoring the persisted cache', () => {
  it.each<[string, boolean, () => void]>([
    ['the same version and user', true, () => storePersistedCache(ALICE)],
    ['exactly seven days old', true, () => storePersistedCache(ALICE, CACHE_MAX_AGE_MS)],
    ['older than seven days', false, () => storePersistedCache(ALICE, CACHE_MAX_AGE_MS + 1)],
    [
      'another client version',
      false,
      () => storePersistedCache(buildCacheBuster('1.137.0', 'auth0|alice')),
    ],
    ['another user', false, () => storePersistedCache(buildCacheBuster('1.138.0', 'auth0|bob'))],
    ['signed out', false, () => storePersistedCache(buildCacheBuster('1.138.0', undefined))],
    ['another schema', false, () => storePersistedCache('1.138.0-2-auth0|alice')],
    ['corrupt text', false, () => local.setItem(KEY, '{"buster":')],
    [
      'an unknown shape',
      false,
      () => local.setItem(KEY, JSON.stringify({ buster: ALICE, timestamp: Date.now() })),
    ],
  ])('%s: restored %s', async (_name, restored, arrange) => {
    arrange();
    const hashes = await restoreQueryCache({ client, buster: ALICE });
    expect(client.getQueryData(['rooms', 'w1'])).toEqual(restored ? [{ id: 'r1' }] : undefined);
    expect(hashes.size).toBe(restored ? 1 : 0);
    expect(local.getItem(KEY) !== null).toBe(restored);
  });

  it('discards a cache too large to restore, and one storage refuses to read', async () => {
    storePersistedCache(ALICE);
    const small = createCachePersister({ maxChars: 50 });
    expect((await restoreQueryCache({ client, persister: small, buster: ALICE })).size).toBe(0);
    expect(local.getItem(KEY)).toBeNull();
    storePersistedCache(ALICE);
    local.failing = true;
    await expect(restoreQueryCache({ client, buster: ALICE })).resolves.toEqual(new Set());
  });

  it('marks restored entries stale when connected, except those that opt out', async () => {
    storePersistedCache(ALICE);
    const writer = new QueryClient();
    writer.setQueryData(['flags'], { a: true });
    writer.getQueryCache().find({ queryKey: ['flags'] })!.options.meta = { staleOnHydrate: false };
    const persisted = JSON.parse(local.getItem(KEY)!) as { clientState: { queries: unknown[] } };
    persisted.clientState.queries.push(...dehydrate(writer).queries);
    local.setItem(KEY, JSON.stringify(persisted));
    client.setQueryData(['local-only'], 1);

    await startQueryCachePersistence({ client, buster: ALICE, isConnected: () => true }).restored;
    const invalidated = (key: string[]) => client.getQueryState(key)?.isInvalidated;
    expect([
      invalidated(['rooms', 'w1']),
      invalidated(['flags']),
      invalidated(['local-only']),
    ]).toEqual([true, false, false]);
  });

  it('tells a mark left by the restore from a later invalidation', async () => {
    storePersistedCache(ALICE);
    await startQueryCachePersistence({ client, buster: ALICE, isConnected: () => true }).restored;
    const key = ['rooms', 'w1'];
    expect(isStaleFromRestoreOnly(client, key)).toBe(true);
    // Fetched again in this window, then invalidated by a write: that mark is news.
    vi.advanceTimersByTime(1000);
    client.setQueryData(key, [{ id: 'r2' }]);
    await client.invalidateQueries({ queryKey: key, refetchType: 'none' });
    expect([client.getQueryState(key)?.isInvalidated, isStaleFromRestoreOnly(client, key)]).toEqual(
      [true, false],
    );
    expect(isStaleFromRestoreOnly(client, ['never', 'seen'])).toBe(false);
  });

  it('leaves restored entries fresh when offline', async () => {
    storePersistedCache(ALICE);
    await startQueryCachePersistence({ client, buster: ALICE, isConnected: () => false }).restored;
    expect(client.getQueryState(['rooms', 'w1'])?.isInvalidated).toBe(false);
  });
});

describe('writing the persisted cache', () => {
  function persisted() {
    const text = local.getItem(KEY);
    return text === null
      ? null
      : (JSON.parse(text) as {
          buster: string;
          clientState: { queries: { queryKey: unknown[] }[] };
        });
  }

  it('writes successful reads not marked "persist: false", at most once a second', async () => {
    const setItem = vi.spyOn(local, 'setItem');
    await startQueryCachePersistence({ client, buster: ALICE }).restored;
    client.setQueryData(['rooms'], ['r1']);
    client.setQueryData(['room', 'r1'], { id: 'r1' });
    await client.fetchQuery({ queryKey: ['secret'], queryFn: () => 's', meta: { persist: false } });
    await client
      .fetchQuery({ queryKey: ['broken'], queryFn: () => Promise.reject(new Error('x')) })
      .catch(() => {});
    await vi.advanceTimersByTimeAsync(999);
    expect(setItem).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(setItem).toHaveBeenCalledTimes(1);
    expect(persisted()?.buster).toBe(ALICE);
    expect(persisted()?.clientState.queries.map((q) => q.queryKey)).toEqual([
      ['rooms'],
      ['room', 'r1'],
    ]);
  });

  it('keeps the newest entries when the cache is too large for storage', async () => {
    const probe = new QueryClient();
    probe.setQueryData(['room', 'probe'], { id: 'new', padding: 'x'.repeat(80) });
    const oneEntry = JSON.stringify({ buster: ALICE, timestamp: 0, clientState: dehydrate(probe) });
    local.maxChars = oneEntry.length + 100;
    await startQueryCachePersistence({ client, buster: ALICE }).restored;
    for (const id of ['old', 'mid', 'new']) {
      client.setQueryData(['room', id], { id, padding: 'x'.repeat(80) });
      await vi.advanceTimersByTimeAsync(10);
    }
    await vi.advanceTimersByTimeAsync(1000);
    expect(persisted()?.clientState.queries.map((q) => q.queryKey)).toEqual([['room', 'new']]);
  });

  it('persistShouldDehydrateQuery follows status and the persist flag', async () => {
    client.setQueryData(['a'], 1);
    await client.fetchQuery({ queryKey: ['b'], queryFn: () => 2, meta: { persist: false } });
    const cache = client.getQueryCache();
    expect(persistShouldDehydrateQuery(cache.find({ queryKey: ['a'] })!)).toBe(true);
    expect(persistShouldDehydrateQuery(cache.find({ queryKey: ['b'] })!)).toBe(false);
  });
});
