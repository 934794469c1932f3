import { deepMerge } from './deepMerge';
import {
  getSessionItem,
  getSharedItem,
  getUserItem,
  removeMirroredItem,
  removeSharedItem,
  removeUserItem,
  setMirroredItem,
  setSharedItem,
  setUserItem,
} from './directAccess';
import { readText, writeText } from './storageBackends';
import {
  listen,
  listenToOtherWindows,
  localChannel,
  sessionChannel,
  userChannel,
} from './storeEvents';

export type DeepPartial<T> = T extends readonly unknown[]
  ? T
  : T extends object
    ? { [K in keyof T]?: DeepPartial<T[K]> }
    : T;

export type StoreListener<T> = (value: T) => void;

/**
 * A typed value in storage. Methods are bound, so they can be handed around on their own
 * (for example to `useSyncExternalStore`).
 */
export interface Store<T> {
  /** The stored value (decoded); the same object for the same stored text. */
  get(): T;
  /** Replaces the value; undefined removes it. */
  set(value: T): void;
  remove(): void;
  /** Merges into the stored object: nested objects by key, other values replaced. */
  update(patch: DeepPartial<NonNullable<T>>): void;
  /** Called with the new value after every change; returns the unsubscribe function. */
  subscribe(listener: StoreListener<T>): () => void;
}

/** Turns what was stored (possibly foreign or stale) into the store's value, and back. */
export interface StoreCodec<T> {
  decode(stored: unknown): T;
  encode?(value: T): unknown;
}

/** Absent values read as `fallback`. */
export function withFallback<T>(fallback: T): StoreCodec<T> {
  return { decode: (stored) => (stored === undefined ? fallback : (stored as T)) };
}

/** Only the listed values are accepted; anything else reads as `fallback`. */
export function oneOf<const V extends readonly string[], F extends V[number] | undefined>(
  values: V,
  fallback: F,
): StoreCodec<V[number] | F> {
  return {
    decode: (stored) =>
      typeof stored === 'string' && values.includes(stored) ? (stored as V[number]) : fallback,
  };
}

interface Location {
  read(): unknown;
  write(value: unknown): void;
  remove(): void;
  channels: readonly string[];
  /** The local key whose changes by other windows concern this store. */
  sharedLocalKey?: string;
}

function buildStore<T>(location: Location, codec: StoreCodec<T> | undefined): Store<T> {
  // Decoding is memoised on the stored object, which is stable for unchanged text.
  let lastStored: unknown = Symbol('unread');
  let lastValue: T;
  const get = (): T => {
    const stored = location.read();
    if (stored !== lastStored) {
      lastStored = stored;
      lastValue = codec ? codec.decode(stored) : (stored as T);
    }
    return lastValue;
  };
  const set = (value: T): void => {
    const encoded = codec?.encode ? codec.encode(value) : value;
    if (encoded === undefined) location.remove();
    else location.write(encoded);
  };
  return {
    get,
    set,
    remove: () => location.remove(),
    update: (patch) => location.write(deepMerge(location.read(), patch)),
    subscribe(listener) {
      const notifyListener = () => listener(get());
      const stopLocal = listen(location.channels, notifyListener);
      const stopOthers = location.sharedLocalKey
        ? listenToOtherWindows(location.sharedLocalKey, notifyListener)
        : undefined;
      return () => {
        stopLocal();
        stopOthers?.();
      };
    },
  };
}

/** A value under `key` in local storage, shared by every window. */
export function createStore<T>(key: string): Store<T | undefined>;
export function createStore<T>(key: string, codec: StoreCodec<T>): Store<T>;
export function createStore<T>(key: string, codec?: StoreCodec<T>): Store<T> {
  return buildStore<T>(
    {
      read: () => getSharedItem(key),
      write: (value) => setSharedItem(key, value),
      remove: () => removeSharedItem(key),
      channels: [localChannel(key)],
      sharedLocalKey: key,
    },
    codec,
  );
}

/**
 * A value private to this window (under `sessionKey`) that starts from the shared one (under
 * `key`): the first read copies the shared value in; writes go to both.
 */
export function createSessionStore<T>(key: string, sessionKey: string): Store<T | undefined>;
export function createSessionStore<T>(
  key: string,
  sessionKey: string,
  codec: StoreCodec<T>,
): Store<T>;
export function createSessionStore<T>(
  key: string,
  sessionKey: string,
  codec?: StoreCodec<T>,
): Store<T> {
  return buildStore<T>(
    {
      read() {
        const own = getSessionItem(sessionKey);
        if (own !== undefined) return own;
        const shared = getSharedItem(key);
        const sharedText = readText('local', key);
        // Copy the text as stored, and never over an entry that exists but does not parse.
        if (
          shared !== undefined &&
          sharedText !== null &&
          readText('session', sessionKey) === null
        ) {
          writeText('session', sessionKey, sharedText);
        }
        return shared;
      },
      write: (value) => setMirroredItem(key, sessionKey, value),
      remove: () => removeMirroredItem(key, sessionKey),
      channels: [localChannel(key), sessionChannel(sessionKey)],
      sharedLocalKey: key,
    },
    codec,
  );
}

/**
 * A value of the current service user ("<user id>:<key>" in local storage). Without a current
 * user it reads as absent and writes are ignored. Other windows' changes are not followed.
 */
export function createUserStore<T>(key: string): Store<T | undefined>;
export function createUserStore<T>(key: string, codec: StoreCodec<T>): Store<T>;
export function createUserStore<T>(key: string, codec?: StoreCodec<T>): Store<T> {
  return buildStore<T>(
    {
      read: () => getUserItem(key),
      write: (value) => setUserItem(key, value),
      remove: () => removeUserItem(key),
      channels: [userChannel(key)],
    },
    codec,
  );
}
