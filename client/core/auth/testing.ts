import { generateAesKey } from './aesGcm';
import { PROVIDER_CACHE_PREFIX } from './EncryptedCache';
import { configureStorageKey, writeProtected } from './protectedStorage';

export const TEST_CLIENT_ID = 'nimbrel-desktop';
export const USER_ENTRY_KEY = `${PROVIDER_CACHE_PREFIX}::${TEST_CLIENT_ID}::@@user@@`;
export const TOKEN_ENTRY_KEY = `${PROVIDER_CACHE_PREFIX}::${TEST_CLIENT_ID}::https://api.nimbrel.local::openid profile email offline_access`;

/** A fresh random storage key for this window; returns it for sealing test data elsewhere. */
export async function installTestStorageKey(isProtected = true): Promise<CryptoKey> {
  const key = await generateAesKey();
  configureStorageKey(async () => ({ key, isProtected, source: 'browser' }));
  return key;
}

/** Puts a signed-in user into the provider's cache, as the provider itself would. */
export async function seedProviderCache(sub: string, accessToken = `at-${sub}`): Promise<void> {
  await writeProtected(
    USER_ENTRY_KEY,
    JSON.stringify({ id_token: `id-${sub}`, decodedToken: { claims: { sub }, user: { sub } } }),
  );
  await writeProtected(
    TOKEN_ENTRY_KEY,
    JSON.stringify({
      body: { access_token: accessToken, refresh_token: `rt-${sub}` },
      expiresAt: 4_000_000_000,
    }),
  );
}

/**
 * Cross-window locks with the platform's exclusive semantics, recording who held which lock, so
 * tests can check work ran under it and that holders never overlap.
 */
export class FakeLocks {
  readonly requests: string[] = [];
  held = 0;
  maxHeld = 0;
  private tail: Promise<unknown> = Promise.resolve();

  request<T>(name: string, _options: LockOptions, task: () => Promise<T>): Promise<T> {
    this.requests.push(name);
    const run = this.tail.then(async () => {
      this.held++;
      this.maxHeld = Math.max(this.maxHeld, this.held);
      try {
        return await task();
      } finally {
        this.held--;
      }
    });
    this.tail = run.catch(() => undefined);
    return run;
  }
}
