import { trackWrite } from '../stores/pendingWrites';
import { listKeys, readText, removeText, writeText } from '../stores/storageBackends';
import { openSealedText, sealText } from './aesGcm';
import { loadStorageKey, type StorageKey } from './storageKey';

/**
 * Local-storage entries whose values are sealed with the window's storage key. Keys stay as they
 * are (other windows and the account code look entries up by key); only values are ciphertext.
 * Without a key, values are kept in this window's memory and never written to storage.
 */

const LOG_PREFIX = '[Auth]';

let keyPromise: Promise<StorageKey | undefined> | undefined;
const memoryOnly = new Map<string, string>();
// Writes and removals take effect one after another, in the order they were asked for. Sealing is
// asynchronous, so without this an earlier write could land after a later one, or after a
// removal, and bring back a token that was replaced or signed out.
let queue: Promise<void> = Promise.resolve();

function inOrder(step: () => Promise<void> | void): Promise<void> {
  const run = queue.then(step);
  queue = run.catch(() => undefined);
  return trackWrite(run);
}

export function configureStorageKey(loader: () => Promise<StorageKey | undefined>): void {
  keyPromise = loader();
  memoryOnly.clear();
}

export function storageKey(): Promise<StorageKey | undefined> {
  keyPromise ??= loadStorageKey();
  return keyPromise;
}

/** The plain value, or undefined when absent or unreadable; an unreadable entry is removed. */
export async function readProtected(key: string): Promise<string | undefined> {
  const storage = await storageKey();
  if (!storage) return memoryOnly.get(key);
  const sealed = readText('local', key);
  if (sealed === null) return undefined;
  try {
    return await openSealedText(storage.key, sealed);
  } catch (error) {
    // Sealed under a key that is gone (keyring reset) or damaged: the entry is worthless, and
    // leaving it would fail the same way on every read. A value written meanwhile is kept.
    console.warn(LOG_PREFIX, `Dropping unreadable entry "${key}":`, error);
    if (readText('local', key) === sealed) removeText('local', key);
    return undefined;
  }
}

/** Seals and stores `plain`; resolves once it is in storage. */
export function writeProtected(key: string, plain: string): Promise<void> {
  return inOrder(async () => {
    const storage = await storageKey();
    if (!storage) {
      memoryOnly.set(key, plain);
      return;
    }
    writeText('local', key, await sealText(storage.key, plain));
  });
}

export function removeProtected(key: string): Promise<void> {
  return inOrder(() => {
    memoryOnly.delete(key);
    removeText('local', key);
  });
}

/** Resolves once every write and removal asked for so far has reached storage. */
export function protectedWritesSettled(): Promise<void> {
  return queue;
}

/** Keys present under a prefix, in storage or (without a key) in memory. */
export function listProtectedKeys(prefix: string): string[] {
  const keys = new Set(listKeys('local').filter((key) => key.startsWith(prefix)));
  for (const key of memoryOnly.keys()) if (key.startsWith(prefix)) keys.add(key);
  return [...keys];
}
