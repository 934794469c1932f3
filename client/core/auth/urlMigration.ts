import { readText, removeText, writeText } from '../stores/storageBackends';
import {
  ACTIVE_ACCOUNT_ID_KEY,
  AUTH0_URL_MIGRATION_DOMAIN_KEY,
  MULTI_ACCOUNTS_KEY,
  SESSION_ACTIVE_ACCOUNT_ID_KEY,
} from '../stores/storeKeys';
import { issuerAddress } from './authConfig';
import { snapshotKey } from './sdkSession';

const LOG_PREFIX = '[Auth]';

export interface UrlMigrationDomains {
  current: string;
  previous: string;
}

class SkipMigration extends Error {}

function readAccountList(): unknown[] | undefined {
  const text = readText('local', MULTI_ACCOUNTS_KEY);
  if (text === null) return [];
  let list: unknown;
  try {
    list = JSON.parse(text);
  } catch (error) {
    console.warn(LOG_PREFIX, 'auth0UrlMigration: multiAccounts parse failed:', error);
    throw new SkipMigration();
  }
  if (!Array.isArray(list)) {
    console.warn(
      LOG_PREFIX,
      'auth0UrlMigration: multiAccounts is not an array, skipping migration',
    );
    throw new SkipMigration();
  }
  return list;
}

/**
 * After the identity provider's tenant domain changed, rewrites stored account ids (and the keys
 * of their snapshots) from the old issuer address to the new one, so those accounts stay signed
 * in. The marker is set only after a complete run, so a failed run is retried at the next load.
 * Snapshots are moved as sealed text: this runs before the storage key is available.
 */
export function runAuth0UrlMigration({ current, previous }: UrlMigrationDomains): void {
  try {
    if (readText('local', AUTH0_URL_MIGRATION_DOMAIN_KEY) === current) return;
    const oldPrefix = previous ? `${issuerAddress(previous)}|` : '';
    const newIssuer = issuerAddress(current);
    const rewrite = (id: unknown): unknown =>
      oldPrefix &&
      typeof id === 'string' &&
      id.startsWith(oldPrefix) &&
      oldPrefix !== `${newIssuer}|`
        ? newIssuer + id.slice(oldPrefix.length - 1)
        : id;

    const list = readAccountList() ?? [];
    const moves: [from: string, to: string][] = [];
    const migrated = list.map((account) => {
      if (account === null || typeof account !== 'object') return account;
      const oldId = (account as { id?: unknown }).id;
      const newId = rewrite(oldId);
      if (newId === oldId || typeof oldId !== 'string' || typeof newId !== 'string') return account;
      moves.push([oldId, newId]);
      return { ...account, id: newId };
    });
    if (moves.length > 0) {
      // Copies first, originals removed last: a failure part-way leaves every account usable
      // under its old id, ready for the next attempt.
      const copied: string[] = [];
      try {
        for (const [oldId, newId] of moves) {
          const sealed = readText('local', snapshotKey(oldId));
          if (sealed === null) continue;
          if (!writeText('local', snapshotKey(newId), sealed))
            throw new Error('snapshot not copied');
          copied.push(snapshotKey(newId));
        }
        if (!writeText('local', MULTI_ACCOUNTS_KEY, JSON.stringify(migrated))) {
          throw new Error('account list not written');
        }
      } catch (error) {
        for (const key of copied) removeText('local', key);
        throw error;
      }
      for (const [oldId] of moves) removeText('local', snapshotKey(oldId));
    }
    for (const [area, key] of [
      ['local', ACTIVE_ACCOUNT_ID_KEY],
      ['session', SESSION_ACTIVE_ACCOUNT_ID_KEY],
    ] as const) {
      const text = readText(area, key);
      if (text === null) continue;
      let id: unknown;
      try {
        id = JSON.parse(text);
      } catch {
        continue;
      }
      const newId = rewrite(id);
      if (newId !== id) writeText(area, key, JSON.stringify(newId));
    }
    writeText('local', AUTH0_URL_MIGRATION_DOMAIN_KEY, current);
  } catch (error) {
    if (error instanceof SkipMigration) return;
    console.error(LOG_PREFIX, 'auth0UrlMigration failed:', error);
  }
}
