import { getHostBridge, HOST_OP, invokeHost, type HostBridge } from '../host/hostBridge';
import { fromBase64, generateAesKey, importRawAesKey } from './aesGcm';

/** The key that seals the identity provider's cache and the account snapshots at rest. */
export interface StorageKey {
  key: CryptoKey;
  /** False when the key sits in a plain file the system does not protect. */
  isProtected: boolean;
  source: 'host' | 'browser';
}

const LOG_PREFIX = '[Auth]';
// A keyring that waits for a password prompt must not hold the whole start-up.
const HOST_TIMEOUT_MS = 8000;
const KEY_BYTES = 32;

const DB_NAME = 'nimbrel-keys';
const DB_STORE = 'keys';
const DB_ENTRY = 'identity-cache';

function withTimeout<T>(promise: Promise<T>, ms: number, what: string): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} timed out after ${ms} ms`)), ms);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

async function keyFromHost(host: HostBridge): Promise<StorageKey> {
  const answer = (await withTimeout(
    invokeHost(HOST_OP.storageKey, undefined, host),
    HOST_TIMEOUT_MS,
    HOST_OP.storageKey,
  )) as {
    key?: unknown;
    protected?: unknown;
  } | null;
  if (typeof answer?.key !== 'string') throw new Error('The host returned no key');
  const raw = fromBase64(answer.key);
  if (raw.length !== KEY_BYTES) throw new Error(`The host key has ${raw.length} bytes`);
  const key = await importRawAesKey(raw);
  raw.fill(0);
  return { key, isProtected: answer.protected !== false, source: 'host' };
}

function request<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error ?? new Error('IndexedDB request failed'));
  });
}

function openKeyDatabase(factory: IDBFactory): Promise<IDBDatabase> {
  const open = factory.open(DB_NAME, 1);
  open.onupgradeneeded = () => open.result.createObjectStore(DB_STORE);
  return request(open);
}

/**
 * A browser has no keyring: the key is generated once, non-extractable, and kept in IndexedDB,
 * so page scripts can use it but never read its bytes.
 */
async function keyFromBrowser(factory: IDBFactory): Promise<StorageKey> {
  const db = await openKeyDatabase(factory);
  try {
    const read = db.transaction(DB_STORE, 'readonly').objectStore(DB_STORE).get(DB_ENTRY);
    const existing = (await request(read)) as unknown;
    if (existing instanceof CryptoKey)
      return { key: existing, isProtected: true, source: 'browser' };
    const key = await generateAesKey();
    const tx = db.transaction(DB_STORE, 'readwrite');
    // `add` fails if another window stored its key first; then that one is the key.
    await request(tx.objectStore(DB_STORE).add(key, DB_ENTRY)).catch(() => undefined);
    const stored = (await request(
      db.transaction(DB_STORE, 'readonly').objectStore(DB_STORE).get(DB_ENTRY),
    )) as unknown;
    if (!(stored instanceof CryptoKey)) throw new Error('The key could not be stored');
    return { key: stored, isProtected: true, source: 'browser' };
  } finally {
    db.close();
  }
}

/**
 * The window's storage key: the shell's when it offers one, else the browser's. Undefined when
 * neither can be had; tokens then live in memory only, and a reload means signing in again.
 */
export async function loadStorageKey(): Promise<StorageKey | undefined> {
  const host = getHostBridge();
  if (host) {
    try {
      return await keyFromHost(host);
    } catch (error) {
      console.warn(
        LOG_PREFIX,
        'The desktop key store is unavailable, using the browser key:',
        error,
      );
    }
  }
  const factory = (globalThis as { indexedDB?: IDBFactory }).indexedDB;
  if (!factory) return undefined;
  try {
    return await keyFromBrowser(factory);
  } catch (error) {
    console.error(LOG_PREFIX, 'No storage key could be read:', error);
    return undefined;
  }
}
