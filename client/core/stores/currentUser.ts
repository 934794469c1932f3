import { isPlainObject } from './deepMerge';
import { readJson } from './storageBackends';
import { CURRENT_USER_KEY, SESSION_CURRENT_USER_KEY } from './storeKeys';

function idOf(value: unknown): string | undefined {
  if (!isPlainObject(value)) return undefined;
  const id = value.id;
  if (typeof id === 'string' && id !== '') return id;
  if (typeof id === 'number' && Number.isFinite(id)) return String(id);
  return undefined;
}

/** The service user whose per-user keys this window uses: this window's user, else the shared one. */
export function getCurrentServiceUserId(): string | undefined {
  return (
    idOf(readJson('session', SESSION_CURRENT_USER_KEY)) ?? idOf(readJson('local', CURRENT_USER_KEY))
  );
}
