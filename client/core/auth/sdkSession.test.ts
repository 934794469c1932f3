import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installMemoryStorage, type MemoryStorage } from '../stores/testing';
import { EncryptedCache } from './EncryptedCache';
import {
  readCachedUserSub,
  readSnapshotAccessToken,
  restoreSDKSession,
  saveSDKSession,
  snapshotKey,
  swapSDKSession,
  withSDKSession,
} from './sdkSession';
import { FakeLocks, installTestStorageKey, seedProviderCache, TOKEN_ENTRY_KEY } from './testing';

const ISSUER = 'http://127.0.0.1:3000/';
const ALICE = `${ISSUER}|email|alice`;
const BOB = `${ISSUER}|email|bob`;

let local: MemoryStorage;
let locks: FakeLocks;
const cache = new EncryptedCache();

async function cachedAccessToken(): Promise<unknown> {
  const entry = await cache.get<{ body: { access_token: string } }>(TOKEN_ENTRY_KEY);
  return entry?.body.access_token;
}

beforeEach(async () => {
  ({ local } = installMemoryStorage());
  locks = new FakeLocks();
  vi.stubGlobal('navigator', { locks });
  await installTestStorageKey();
});

afterEach(() => vi.unstubAllGlobals());

describe('account snapshots', () => {
  it('swaps one account out and the other in under the cross-window lock', async () => {
    await seedProviderCache('email|bob', 'bob-token');
    await saveSDKSession(BOB);
    await seedProviderCache('email|alice', 'alice-token');

    await expect(swapSDKSession(ALICE, BOB)).resolves.toBe(true);

    expect(locks.requests).toEqual(['nimbrel_sdk_session']);
    expect(await readCachedUserSub()).toBe('email|bob');
    expect(await cachedAccessToken()).toBe('bob-token');
    // Alice's entries were parked on the way out, sealed like everything else.
    expect(local.getItem(snapshotKey(ALICE))).toMatch(/^nmb1:/);
    expect(local.getItem(snapshotKey(ALICE))).not.toContain('alice-token');
    await restoreSDKSession(ALICE);
    expect(await cachedAccessToken()).toBe('alice-token');
  });

  it('never parks one user under another account', async () => {
    await seedProviderCache('email|bob');
    await saveSDKSession(ALICE);
    expect(local.getItem(snapshotKey(ALICE))).toBeNull();
  });

  it('clears a foreign user out of the cache when the account has no snapshot', async () => {
    await seedProviderCache('email|bob');
    const seen = await withSDKSession(ALICE, () => readCachedUserSub());
    expect(seen).toBeUndefined();
  });

  it('keeps token requests of two windows from interleaving', async () => {
    await seedProviderCache('email|alice', 'alice-token');
    await saveSDKSession(ALICE);
    await seedProviderCache('email|bob', 'bob-token');
    await saveSDKSession(BOB);
    const tokens = await Promise.all([
      withSDKSession(ALICE, async () => {
        await new Promise((resolve) => setTimeout(resolve, 5));
        return cachedAccessToken();
      }),
      withSDKSession(BOB, () => cachedAccessToken()),
    ]);
    expect(tokens).toEqual(['alice-token', 'bob-token']);
    expect(locks.maxHeld).toBe(1);
  });

  it('treats a snapshot sealed under a lost key as no snapshot', async () => {
    await seedProviderCache('email|alice');
    await saveSDKSession(ALICE);
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    await installTestStorageKey(); // the keyring was reset
    await expect(restoreSDKSession(ALICE)).resolves.toBe(false);
    expect(local.getItem(snapshotKey(ALICE))).toBeNull();
  });

  it("reads an account's unexpired token from its snapshot only", async () => {
    await seedProviderCache('email|alice', 'alice-token'); // expires at 4_000_000_000
    await saveSDKSession(ALICE);
    await seedProviderCache('email|bob', 'bob-token');
    await expect(readSnapshotAccessToken(ALICE, 3_999_999_999)).resolves.toBe('alice-token');
    await expect(readSnapshotAccessToken(ALICE, 4_000_000_000)).resolves.toBeUndefined();
    await expect(readSnapshotAccessToken(BOB)).resolves.toBeUndefined();
    expect(await readCachedUserSub()).toBe('email|bob');
  });
});
