import { getCurrentServiceUserId } from './currentUser';
import { deepMerge } from './deepMerge';
import { readJson, readText, removeText, writeJson, writeText } from './storageBackends';
import {
  localChannel,
  notify,
  notifyAllUserChannels,
  sessionChannel,
  userChannel,
} from './storeEvents';
import { CURRENT_USER_KEY, SESSION_CURRENT_USER_KEY } from './storeKeys';

/** Direct access to stored values; failures read as absent and are never raised. */

function changed(localKey: string | undefined, sessionKey: string | undefined): void {
  const channels: string[] = [];
  if (localKey !== undefined) channels.push(localChannel(localKey));
  if (sessionKey !== undefined) channels.push(sessionChannel(sessionKey));
  notify(channels);
  if (localKey === CURRENT_USER_KEY || sessionKey === SESSION_CURRENT_USER_KEY) {
    notifyAllUserChannels();
  }
}

const changedLocal = (key: string) => changed(key, undefined);
const changedSession = (key: string) => changed(undefined, key);

// Shared keys (local storage).

export function getSharedItem<T = unknown>(key: string): T | undefined {
  return readJson('local', key) as T | undefined;
}

export function setSharedItem(key: string, value: unknown): void {
  writeJson('local', key, value);
  changedLocal(key);
}

export function removeSharedItem(key: string): void {
  removeText('local', key);
  changedLocal(key);
}

export function updateSharedItem(key: string, patch: unknown): void {
  setSharedItem(key, deepMerge(getSharedItem(key), patch));
}

/** Plain-text local values (not JSON). */
export function getSharedText(key: string): string | null {
  return readText('local', key);
}

export function setSharedText(key: string, text: string): void {
  writeText('local', key, text);
  changedLocal(key);
}

// Session keys (this window only).

export function getSessionItem<T = unknown>(key: string): T | undefined {
  return readJson('session', key) as T | undefined;
}

export function setSessionItem(key: string, value: unknown): void {
  writeJson('session', key, value);
  changedSession(key);
}

export function removeSessionItem(key: string): void {
  removeText('session', key);
  changedSession(key);
}

/** Plain-text session values such as the "true" flags of sign-in. */
export function getSessionText(key: string): string | null {
  return readText('session', key);
}

export function setSessionText(key: string, text: string): void {
  writeText('session', key, text);
  changedSession(key);
}

// A local key mirrored into a session key; listeners of either hear one change.

export function setMirroredItem(key: string, sessionKey: string, value: unknown): void {
  writeJson('local', key, value);
  writeJson('session', sessionKey, value);
  changed(key, sessionKey);
}

export function removeMirroredItem(key: string, sessionKey: string): void {
  removeText('local', key);
  removeText('session', sessionKey);
  changed(key, sessionKey);
}

// Per-user keys: the current service user's id, ":", the key.

export function getUserKey(key: string): string | undefined {
  const userId = getCurrentServiceUserId();
  return userId === undefined ? undefined : `${userId}:${key}`;
}

export function getUserItem<T = unknown>(key: string): T | undefined {
  const storageKey = getUserKey(key);
  return storageKey === undefined ? undefined : (readJson('local', storageKey) as T | undefined);
}

/** Ignored when there is no current user. */
export function setUserItem(key: string, value: unknown): void {
  const storageKey = getUserKey(key);
  if (storageKey === undefined) return;
  writeJson('local', storageKey, value);
  notify([userChannel(key)]);
}

export function removeUserItem(key: string): void {
  const storageKey = getUserKey(key);
  if (storageKey === undefined) return;
  removeText('local', storageKey);
  notify([userChannel(key)]);
}

export function updateUserItem(key: string, patch: unknown): void {
  setUserItem(key, deepMerge(getUserItem(key), patch));
}
