import type { PersistedClient, Persister } from '@tanstack/query-persist-client-core';
import { readText, removeText, storageOf } from '../stores/storageBackends';
import { CACHE_STORAGE_KEY } from '../stores/storeKeys';
import { applyPersistPolicies, persistUnitOf } from './persistPolicies';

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
 * The JSON text of the cache within `limit` characters, keeping the most recently updated units
 * that fit (an entry is its own unit unless a policy groups it with others); undefined when not
 * even an empty cache fits.
 */
function serializeWithin(client: PersistedClient, limit: number): string | undefined {
  const whole = JSON.stringify(client);
  if (whole.length <= limit) return whole;
  const { queries } = client.clientState;
  const emptySize = JSON.stringify({
    ...client,
    clientState: { ...client.clientState, queries: [] },
  }).length;
  const units = new Map<string, { indexes: number[]; size: number; at: number }>();
  queries.forEach((query, index) => {
    const name = persistUnitOf(query);
    const unit = units.get(name) ?? { indexes: [], size: 0, at: 0 };
    unit.indexes.push(index);
    unit.size += JSON.stringify(query).length + 1;
    unit.at = Math.max(unit.at, query.state.dataUpdatedAt);
    units.set(name, unit);
  });
  const newestFirst = [...units.values()].sort((a, b) => b.at - a.at);
  let total = emptySize;
  const kept = new Set<number>();
  for (const unit of newestFirst) {
    if (total + unit.size > limit) continue;
    total += unit.size;
    for (const index of unit.indexes) kept.add(index);
  }
  if (total > limit) return undefined;
  const fitting = queries.filter((_query, index) => kept.has(index));
  return JSON.stringify({ ...client, clientState: { ...client.clientState, queries: fitting } });
}

/** The cache as its areas want it written (see `registerPersistPolicy`). */
function withPolicies(client: PersistedClient): PersistedClient {
  const queries = applyPersistPolicies(client.clientState.queries);
  return { ...client, clientState: { ...client.clientState, queries } };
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
 * unreadable, malformed or too large; writing applies the areas' persist policies, then drops the
 * oldest units until the cache fits.
 */
export function createCachePersister(options: CachePersisterOptions = {}): Persister {
  const key = options.storageKey ?? CACHE_STORAGE_KEY;
  const maxChars = options.maxChars ?? MAX_PERSISTED_CACHE_CHARS;
  return {
    persistClient(written) {
      const client = withPolicies(written);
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
