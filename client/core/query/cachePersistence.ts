import type { PersistedClient, Persister } from '@tanstack/query-persist-client-core';
import {
  dehydrate,
  hydrate,
  onlineManager,
  type Query,
  type QueryClient,
  type QueryKey,
} from '@tanstack/react-query';
import { persister as windowPersister } from './cachePersister';
import { queryClient as windowQueryClient } from './queryCache';

export const CACHE_SCHEMA_VERSION = 3;
/** Seven days. */
export const CACHE_MAX_AGE_MS = 604_800_000;
export const CACHE_WRITE_THROTTLE_MS = 1000;

const LOG_PREFIX = '[QueryCache]';
const PERSISTED_EVENT_TYPES = new Set(['added', 'removed', 'updated']);

/**
 * Ties a persisted cache to the client version, the schema and the user: a cache written under
 * any other text is discarded, never restored.
 */
export function buildCacheBuster(
  clientVersion: string | null | undefined,
  subject: string | null | undefined,
): string {
  return `${clientVersion || '0'}-${CACHE_SCHEMA_VERSION}-${subject || 'anonymous'}`;
}

function metaFlag(query: Query, name: 'persist' | 'staleOnHydrate'): unknown {
  return (query.meta as Record<string, unknown> | undefined)?.[name];
}

/** Successful reads are persisted unless their query says `meta: { persist: false }`. */
export function persistShouldDehydrateQuery(query: Query): boolean {
  return query.state.status === 'success' && metaFlag(query, 'persist') !== false;
}

/**
 * Entries marked stale only because they came back from the persisted cache, with the
 * `dataUpdatedAt` they were restored with. Such a mark is no news about the data, so
 * `isStaleFromRestoreOnly` lets a fetcher tell it apart from an invalidation by a write or an
 * event; once the entry has been fetched again, its time moves on and the record no longer
 * matches.
 */
const restoredMarks = new WeakMap<Query, number>();

/** Whether the entry is invalidated for no other reason than having been restored. */
export function isStaleFromRestoreOnly(client: QueryClient, queryKey: QueryKey): boolean {
  const query = client.getQueryCache().find({ queryKey, exact: true });
  if (!query) return false;
  const mark = restoredMarks.get(query);
  return mark !== undefined && mark === query.state.dataUpdatedAt;
}

export interface InvalidateHydratedOptions {
  /** Only these entries were restored; by default every entry counts as restored. */
  restoredQueryHashes?: ReadonlySet<string>;
  isConnected?: boolean;
}

/**
 * After a restore, and only with a network connection: marks the restored entries stale and
 * fetches again those on screen, except entries that say `meta: { staleOnHydrate: false }`.
 */
export async function invalidateHydratedQueries(
  client: QueryClient = windowQueryClient,
  options: InvalidateHydratedOptions = {},
): Promise<void> {
  if (!(options.isConnected ?? onlineManager.isOnline())) return;
  const restored = options.restoredQueryHashes;
  await client.invalidateQueries({
    predicate: (query) => {
      const stale =
        (restored === undefined || restored.has(query.queryHash)) &&
        metaFlag(query, 'staleOnHydrate') !== false;
      if (stale) restoredMarks.set(query, query.state.dataUpdatedAt);
      return stale;
    },
    refetchType: 'active',
  });
}

export interface RestoreOptions {
  client?: QueryClient;
  persister?: Persister;
  buster: string;
  maxAgeMs?: number;
}

/**
 * Puts the persisted cache back into the query cache. Anything expired, written under another
 * buster, unreadable or malformed is removed instead; start-up never fails because of it.
 * Resolves to the hashes of the restored entries.
 */
export async function restoreQueryCache({
  client = windowQueryClient,
  persister = windowPersister,
  buster,
  maxAgeMs = CACHE_MAX_AGE_MS,
}: RestoreOptions): Promise<Set<string>> {
  const discard = async (reason: string, error?: unknown) => {
    console.warn(
      LOG_PREFIX,
      `Discarding the persisted cache: ${reason}`,
      ...(error ? [error] : []),
    );
    try {
      await persister.removeClient();
    } catch {
      // Nothing more can be done about a storage that refuses removal.
    }
    return new Set<string>();
  };
  let persisted: PersistedClient | undefined;
  try {
    persisted = await persister.restoreClient();
  } catch (error) {
    return discard('unreadable', error);
  }
  if (!persisted) return new Set();
  if (Date.now() - persisted.timestamp > maxAgeMs) return discard('expired');
  if (persisted.buster !== buster) return discard('written for another version or user');
  try {
    hydrate(client, persisted.clientState);
  } catch (error) {
    return discard('its entries could not be restored', error);
  }
  return new Set(persisted.clientState.queries.map((query) => query.queryHash));
}

export interface PersistenceOptions extends RestoreOptions {
  throttleMs?: number;
  /** Whether the network is connected when the restore finishes. */
  isConnected?: () => boolean;
}

export interface CachePersistence {
  /** Settles once the restore is done (or the persisted cache was discarded). */
  readonly restored: Promise<void>;
  /** Stops writing; a write still waiting for its throttle slot is dropped. */
  stop(): void;
}

let active: CachePersistence | undefined;

/**
 * Restores the persisted cache, then writes the cache back whenever it changes, at most once per
 * throttle period. Starting again stops the previous persistence of this window.
 */
export function startQueryCachePersistence(options: PersistenceOptions): CachePersistence {
  active?.stop();
  const client = options.client ?? windowQueryClient;
  const target = options.persister ?? windowPersister;
  const throttleMs = options.throttleMs ?? CACHE_WRITE_THROTTLE_MS;
  let stopped = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let unsubscribe: (() => void) | undefined;

  const write = () => {
    timer = undefined;
    if (stopped) return;
    const snapshot: PersistedClient = {
      buster: options.buster,
      timestamp: Date.now(),
      clientState: dehydrate(client, {
        shouldDehydrateQuery: persistShouldDehydrateQuery,
        shouldDehydrateMutation: () => false,
      }),
    };
    Promise.resolve(target.persistClient(snapshot)).catch((error: unknown) =>
      console.warn(LOG_PREFIX, 'Could not persist the cache:', error),
    );
  };

  const restored = restoreQueryCache({ ...options, client, persister: target }).then(
    async (restoredQueryHashes) => {
      if (stopped) return;
      unsubscribe = client.getQueryCache().subscribe((event) => {
        if (!PERSISTED_EVENT_TYPES.has(event.type) || timer !== undefined || stopped) return;
        timer = setTimeout(write, throttleMs);
      });
      await invalidateHydratedQueries(client, {
        restoredQueryHashes,
        isConnected: options.isConnected?.() ?? onlineManager.isOnline(),
      });
    },
  );

  const persistence: CachePersistence = {
    restored: restored.catch((error: unknown) =>
      console.warn(LOG_PREFIX, 'Restore failed:', error),
    ),
    stop() {
      stopped = true;
      if (timer !== undefined) clearTimeout(timer);
      timer = undefined;
      unsubscribe?.();
      if (active === persistence) active = undefined;
    },
  };
  active = persistence;
  return persistence;
}

/** Stops this window's cache persistence, if any (sign-out, purges). */
export function stopQueryCachePersistence(): void {
  active?.stop();
}
