import { apiRequest } from '../api/apiRequest';
import { versionedPath } from '../api/apiPaths';
import type { StoredServiceUser } from '../stores/namedStores';

const USERS_PATH = '/api/users';

export interface UpsertUserAnswer {
  success: boolean;
  user?: StoredServiceUser | null;
}

/** Creates the service user on first sign-in and returns it on every sign-in. */
export function upsertUser(): Promise<UpsertUserAnswer> {
  return apiRequest<UpsertUserAnswer>(versionedPath(USERS_PATH), { method: 'PUT' });
}

/** Restores a deleted account. */
export function restoreUser(): Promise<unknown> {
  return apiRequest(versionedPath(`${USERS_PATH}/restore`), { method: 'POST' });
}
