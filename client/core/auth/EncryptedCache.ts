import type { Cacheable, ICache } from '@auth0/auth0-spa-js';
import {
  listProtectedKeys,
  readProtected,
  removeProtected,
  writeProtected,
} from './protectedStorage';

/** Every key the identity provider's own cache writes begins with this. */
export const PROVIDER_CACHE_PREFIX = '@@auth0spajs@@';
export const PROVIDER_USER_KEY_MARK = '@@user@@';

/**
 * The identity provider's token cache, kept in local storage under the provider's own keys with
 * every value sealed. An entry that cannot be opened reads as absent, which the provider treats
 * as signed out.
 */
export class EncryptedCache implements ICache {
  async set<T = Cacheable>(key: string, entry: T): Promise<void> {
    await writeProtected(key, JSON.stringify(entry));
  }

  async get<T = Cacheable>(key: string): Promise<T | undefined> {
    const text = await readProtected(key);
    if (text === undefined) return undefined;
    try {
      return JSON.parse(text) as T;
    } catch {
      await removeProtected(key);
      return undefined;
    }
  }

  async remove(key: string): Promise<void> {
    await removeProtected(key);
  }

  allKeys(): string[] {
    return listProtectedKeys(PROVIDER_CACHE_PREFIX);
  }
}
