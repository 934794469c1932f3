/**
 * Safe access to the page's local and session storage. Storage can be missing, full or refuse
 * access; every such failure is treated as an absent value and never reaches the caller.
 */

export type StorageArea = 'local' | 'session';

/** What the store layer needs from the host; tests and other hosts pass their own. */
export interface StorageBackends {
  local: Storage | null;
  session: Storage | null;
  /** Where the page receives other windows' storage changes ("storage" events). */
  events: EventTarget | null;
}

/** The parts of a storage event the stores read. */
export interface StorageChange {
  key: string | null;
  storageArea?: Storage | null;
}

const LOG_PREFIX = '[Storage]';

function probe<T>(read: () => T | undefined): T | null {
  try {
    return read() ?? null;
  } catch {
    return null;
  }
}

function pageBackends(): StorageBackends {
  const scope = globalThis as {
    localStorage?: Storage;
    sessionStorage?: Storage;
    window?: EventTarget;
  };
  return {
    local: probe(() => scope.localStorage),
    session: probe(() => scope.sessionStorage),
    events: scope.window ?? null,
  };
}

let backends: StorageBackends | undefined;
let parsed = new WeakMap<Storage, Map<string, { text: string; value: unknown }>>();
const backendListeners = new Set<() => void>();

function current(): StorageBackends {
  backends ??= pageBackends();
  return backends;
}

/** Replaces the storage the stores use; unset entries fall back to the page's own. */
export function configureStorageBackends(next: Partial<StorageBackends> | undefined): void {
  backends = { ...pageBackends(), ...next };
  parsed = new WeakMap();
  for (const listener of [...backendListeners]) listener();
}

/** Called whenever the backends are replaced (the other-window listener moves with them). */
export function onBackendsChanged(listener: () => void): () => void {
  backendListeners.add(listener);
  return () => backendListeners.delete(listener);
}

export function storageOf(area: StorageArea): Storage | null {
  return area === 'local' ? current().local : current().session;
}

export function storageEventTarget(): EventTarget | null {
  return current().events;
}

export function readText(area: StorageArea, key: string): string | null {
  const storage = storageOf(area);
  if (!storage) return null;
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
}

export function writeText(area: StorageArea, key: string, text: string): boolean {
  const storage = storageOf(area);
  if (!storage) return false;
  try {
    storage.setItem(key, text);
    return true;
  } catch (error) {
    console.warn(LOG_PREFIX, `Could not write "${key}":`, error);
    return false;
  }
}

export function removeText(area: StorageArea, key: string): void {
  try {
    storageOf(area)?.removeItem(key);
  } catch (error) {
    console.warn(LOG_PREFIX, `Could not remove "${key}":`, error);
  }
}

export function listKeys(area: StorageArea): string[] {
  const storage = storageOf(area);
  if (!storage) return [];
  try {
    const keys: string[] = [];
    for (let i = 0; i < storage.length; i++) {
      const key = storage.key(i);
      if (key !== null) keys.push(key);
    }
    return keys;
  } catch {
    return [];
  }
}

/**
 * The parsed value under a key, or undefined when absent or unreadable. The same stored text
 * gives the same object, so subscribers can compare snapshots by identity.
 */
export function readJson(area: StorageArea, key: string): unknown {
  const storage = storageOf(area);
  const text = readText(area, key);
  if (!storage || text === null) return undefined;
  let cache = parsed.get(storage);
  if (!cache) {
    cache = new Map();
    parsed.set(storage, cache);
  }
  const hit = cache.get(key);
  if (hit && hit.text === text) return hit.value;
  let value: unknown;
  try {
    value = JSON.parse(text) as unknown;
  } catch {
    // Unreadable text stays in storage untouched; it just reads as absent.
    return undefined;
  }
  cache.set(key, { text, value });
  return value;
}

/** Stores a value as JSON text; undefined removes the entry. */
export function writeJson(area: StorageArea, key: string, value: unknown): boolean {
  if (value === undefined) {
    removeText(area, key);
    return true;
  }
  let text: string;
  try {
    text = JSON.stringify(value);
  } catch (error) {
    console.warn(LOG_PREFIX, `Could not serialise "${key}":`, error);
    return false;
  }
  return writeText(area, key, text);
}
