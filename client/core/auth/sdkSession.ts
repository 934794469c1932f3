import { IDENTITY_SESSION_KEY_PREFIX } from '../stores/storeKeys';
import { subjectOfAccountId } from './accountId';
import { PROVIDER_CACHE_PREFIX, PROVIDER_USER_KEY_MARK } from './EncryptedCache';
import {
  listProtectedKeys,
  readProtected,
  removeProtected,
  writeProtected,
} from './protectedStorage';

/**
 * Per-account copies of the identity provider's cache. The provider keeps one cache per origin,
 * shared by every window, so each account's entries are parked under its own key and swapped in
 * when that account needs a token. Every swap runs under one cross-window lock.
 */

const LOG_PREFIX = '[Auth]';
export const SDK_SESSION_LOCK = 'nimbrel_sdk_session';

export function snapshotKey(accountId: string): string {
  return IDENTITY_SESSION_KEY_PREFIX + accountId;
}

/** Runs `task` holding the exclusive lock, when the platform has cross-window locks. */
export async function withSdkLock<T>(task: () => Promise<T>): Promise<T> {
  const locks = (globalThis as { navigator?: { locks?: LockManager } }).navigator?.locks;
  if (!locks) return task();
  return locks.request(SDK_SESSION_LOCK, { mode: 'exclusive' }, task) as Promise<T>;
}

function providerKeys(): string[] {
  return listProtectedKeys(PROVIDER_CACHE_PREFIX);
}

/** The subject of the user the provider's cache currently holds, if any. */
export async function readCachedUserSub(): Promise<string | undefined> {
  const userKey = providerKeys().find((key) => key.includes(PROVIDER_USER_KEY_MARK));
  if (!userKey) return undefined;
  const text = await readProtected(userKey);
  if (text === undefined) return undefined;
  try {
    const entry = JSON.parse(text) as {
      decodedToken?: { claims?: { sub?: unknown }; user?: { sub?: unknown } };
    };
    const sub = entry.decodedToken?.claims?.sub ?? entry.decodedToken?.user?.sub;
    return typeof sub === 'string' ? sub : undefined;
  } catch {
    return undefined;
  }
}

const AUTH_COOKIE = /^auth0\.(.+\.)?is\.authenticated$/;

function clearAuthCookies(): void {
  const doc = (globalThis as { document?: Document }).document;
  if (!doc) return;
  try {
    for (const part of doc.cookie.split(';')) {
      const name = part.split('=')[0]?.trim() ?? '';
      if (AUTH_COOKIE.test(name)) {
        doc.cookie = `${name}=; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/`;
      }
    }
  } catch {
    // Pages on a custom scheme may have no cookie jar; there is nothing to clear then.
  }
}

/** Empties the provider's cache: its entries and its "is authenticated" cookies. */
export async function clearProviderCache(): Promise<void> {
  for (const key of providerKeys()) await removeProtected(key);
  clearAuthCookies();
}

/**
 * Copies the provider's cache into the account's snapshot. Skipped when the cache holds another
 * user: parking that user's tokens under this account would hand them to the wrong profile.
 */
export async function saveSDKSession(accountId: string): Promise<void> {
  const cachedSub = await readCachedUserSub();
  if (cachedSub === undefined || cachedSub !== subjectOfAccountId(accountId)) return;
  const entries: Record<string, string> = {};
  for (const key of providerKeys()) {
    const text = await readProtected(key);
    if (text !== undefined) entries[key] = text;
  }
  await writeProtected(snapshotKey(accountId), JSON.stringify(entries));
}

async function readSnapshot(accountId: string): Promise<Record<string, string> | undefined> {
  const text = await readProtected(snapshotKey(accountId));
  if (text === undefined) return undefined;
  try {
    const value = JSON.parse(text) as unknown;
    if (value === null || typeof value !== 'object' || Array.isArray(value))
      throw new Error('shape');
    const entries = Object.entries(value as Record<string, unknown>).filter(
      (entry): entry is [string, string] =>
        entry[0].startsWith(PROVIDER_CACHE_PREFIX) && typeof entry[1] === 'string',
    );
    return Object.fromEntries(entries);
  } catch (error) {
    console.warn(LOG_PREFIX, 'Dropping a damaged account snapshot:', error);
    await removeProtected(snapshotKey(accountId));
    return undefined;
  }
}

/** Replaces the provider's cache with the account's snapshot; false when there is none. */
export async function restoreSDKSession(accountId: string): Promise<boolean> {
  const entries = await readSnapshot(accountId);
  if (!entries) return false;
  await clearProviderCache();
  for (const [key, text] of Object.entries(entries)) await writeProtected(key, text);
  return true;
}

/** Parks the current account's cache and brings the target's in, as one locked step. */
export function swapSDKSession(fromId: string | undefined, toId: string): Promise<boolean> {
  return withSdkLock(async () => {
    if (fromId) await saveSDKSession(fromId);
    return restoreSDKSession(toId);
  });
}

/**
 * Runs `task` with the account's entries in the provider's cache, and parks them again after, so
 * a window showing another account cannot have swapped them out in between. When the cache
 * already holds this account it is the freshest copy (every snapshot is taken from it), so it is
 * used as it is.
 */
export function withSDKSession<T>(accountId: string, task: () => Promise<T>): Promise<T> {
  return withSdkLock(async () => {
    const sub = subjectOfAccountId(accountId);
    const cachedSub = await readCachedUserSub();
    if (cachedSub !== sub) {
      const restored = await restoreSDKSession(accountId);
      if (!restored && cachedSub !== undefined) await clearProviderCache();
    }
    const result = await task();
    await saveSDKSession(accountId);
    return result;
  });
}

export async function removeSDKSession(accountId: string): Promise<void> {
  await removeProtected(snapshotKey(accountId));
}

export async function removeAllSDKSessions(): Promise<void> {
  for (const key of listProtectedKeys(IDENTITY_SESSION_KEY_PREFIX)) await removeProtected(key);
}

/** Moves a snapshot to a new account id (tenant domain change). */
export async function moveSDKSession(fromId: string, toId: string): Promise<void> {
  const text = await readProtected(snapshotKey(fromId));
  if (text === undefined) return;
  await writeProtected(snapshotKey(toId), text);
  await removeProtected(snapshotKey(fromId));
}

/**
 * An account's unexpired access token from its snapshot, without touching the provider's cache
 * (the other accounts' unread counts use it). Undefined when the snapshot holds none still valid.
 */
export async function readSnapshotAccessToken(
  accountId: string,
  nowSeconds = Math.floor(Date.now() / 1000),
): Promise<string | undefined> {
  const entries = await readSnapshot(accountId);
  for (const [key, text] of Object.entries(entries ?? {})) {
    if (key.includes(PROVIDER_USER_KEY_MARK)) continue;
    try {
      const entry = JSON.parse(text) as { body?: { access_token?: unknown }; expiresAt?: unknown };
      const token = entry.body?.access_token;
      if (
        typeof token === 'string' &&
        typeof entry.expiresAt === 'number' &&
        entry.expiresAt > nowSeconds
      ) {
        return token;
      }
    } catch {
      // A damaged entry holds no token.
    }
  }
  return undefined;
}
