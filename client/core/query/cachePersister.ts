import type { PersistedClient, Persister } from '@tanstack/query-persist-client-core';
import { readText, removeText, storageOf } from '../stores/storageBackends';
import { CACHE_STORAGE_KEY } from '../stores/storeKeys';

export { CACHE_STORAGE_KEY };

/** Bigger than this, a persisted cache is not worth the start-up time or the storage quota. */
export const MAX_PERSISTED_CACHE_CHARS = 3_000_000;

const LOG_PREFIX = '[QueryCache]';

export interface CachePersisterOptions {
  storageKey?: string;
  maxChars?: number;
}

function isPersistedClient(value: unknown): value is PersistedClient {
  if (typeof value !== 'object' || value === null) return false;
  const candidate = value as Partial<PersistedClient>;
  const state = candidate.clientState as Partial<PersistedClient['clientState']> | undefined;
  return (
    typeof candidate.timestamp === 'number' &&
    typeof candidate.buster === 'string' &&
    typeof state === 'object' &&
    state !== null &&
    Array.isArray(state.queries) &&
    Array.isArray(state.mutations)
  );
}

/**
 * The JSON text of the cache within `limit` characters, keeping the most recently updated entries
 * that fit; undefined when not even an empty cache fits.
 */
function serializeWithin(client: PersistedClient, limit: number): string | undefined {
  const whole = JSON.stringify(client);
  if (whole.length <= limit) return whole;
  const { queries } = client.clientState;
  const emptySize = JSON.stringify({
    ...client,
    clientState: { ...client.clientState, queries: [] },
  }).length;
  const newestFirst = queries
    .map((query, index) => ({
      index,
      size: JSON.stringify(query).length + 1,
      at: query.state.dataUpdatedAt,
    }))
    .sort((a, b) => b.at - a.at);
  let total = emptySize;
  const kept = new Set<number>();
  for (const entry of newestFirst) {
    if (total + entry.size > limit) continue;
    total += entry.size;
    kept.add(entry.index);
  }
  if (total > limit) return undefined;
  const fitting = queries.filter((_query, index) => kept.has(index));
  return JSON.stringify({ ...client, clientState: { ...client.clientState, queries: fitting } });
}

function trySave(key: string, text: string): boolean {
  try {
    const storage = storageOf('local');
    if (!storage) return false;
    storage.setItem(key, text);
    return true;
  } catch {
    return false;
  }
}

/**
 * Reads and writes the persisted query cache in local storage. Restoring rejects anything that is
 * unreadable, malformed or too large; writing drops the oldest entries until the cache fits.
 */
export function createCachePersister(options: CachePersisterOptions = {}): Persister {
  const key = options.storageKey ?? CACHE_STORAGE_KEY;
  const maxChars = options.maxChars ?? MAX_PERSISTED_CACHE_CHARS;
  return {
    persistClient(client) {
      // A full storage quota halves the budget until the cache fits or nothing is left.
      let text = serializeWithin(client, maxChars);
      while (text !== undefined) {
        if (trySave(key, text)) return;
        const smaller = serializeWithin(client, Math.floor(text.length / 2));
        if (smaller === undefined || smaller.length >= text.length) break;
        text = smaller;
      }
      console.warn(LOG_PREFIX, 'The query cache does not fit in storage; nothing was persisted');
      removeText('local', key);
    },
    restoreClient() {
      const text = readText('local', key);
      if (text === null) return undefined;
      if (text.length > maxChars)
        throw new Error(`Persisted cache too large (${text.length} chars)`);
      const value: unknown = JSON.parse(text);
      if (!isPersistedClient(value)) throw new Error('Persisted cache has an unknown shape');
      return value;
    },
    removeClient() {
      removeText('local', key);
    },
  };
}

/** The window's persisted-cache writer. */
export const persister: Persister = createCachePersister();
