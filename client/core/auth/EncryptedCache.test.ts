import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installMemoryStorage, type MemoryStorage } from '../stores/testing';
import { generateAesKey, sealText } from './aesGcm';
import { EncryptedCache } from './EncryptedCache';
import { configureStorageKey, protectedWritesSettled } from './protectedStorage';
import { installTestStorageKey, TOKEN_ENTRY_KEY, USER_ENTRY_KEY } from './testing';

const ENTRY = {
  body: { access_token: 'secret-access', refresh_token: 'secret-refresh' },
  expiresAt: 9,
};

let local: MemoryStorage;
let cache: EncryptedCache;

beforeEach(() => {
  ({ local } = installMemoryStorage());
  cache = new EncryptedCache();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

describe('EncryptedCache', () => {
  it('keeps the provider keys but stores only ciphertext, and reads it back', async () => {
    await installTestStorageKey();
    await cache.set(TOKEN_ENTRY_KEY, ENTRY);
    const stored = local.getItem(TOKEN_ENTRY_KEY) ?? '';
    expect(stored).toMatch(/^nmb1:/);
    expect(stored).not.toContain('secret');
    expect(await cache.get(TOKEN_ENTRY_KEY)).toEqual(ENTRY);
    expect(cache.allKeys()).toEqual([TOKEN_ENTRY_KEY]);
    await cache.remove(TOKEN_ENTRY_KEY);
    expect(local.getItem(TOKEN_ENTRY_KEY)).toBeNull();
  });

  it.each([
    ['sealed under a key that is gone', async () => sealText(await generateAesKey(), '{"a":1}')],
    ['left in plain text', async () => JSON.stringify(ENTRY)],
    ['damaged', async () => 'nmb1:@@not-base64@@'],
    ['truncated', async () => 'nmb1:AAAA'],
  ])('reads an entry %s as absent and removes it', async (_case, storedText) => {
    await installTestStorageKey();
    local.setItem(USER_ENTRY_KEY, await storedText());
    expect(await cache.get(USER_ENTRY_KEY)).toBeUndefined();
    expect(local.getItem(USER_ENTRY_KEY)).toBeNull();
  });

  it('without any key keeps entries in memory only, never in storage', async () => {
    configureStorageKey(async () => undefined);
    await cache.set(TOKEN_ENTRY_KEY, ENTRY);
    expect(local.length).toBe(0);
    expect(await cache.get(TOKEN_ENTRY_KEY)).toEqual(ENTRY);
    expect(cache.allKeys()).toEqual([TOKEN_ENTRY_KEY]);
  });
});

describe('protected writes', () => {
  it('land in the order they were asked for, removals included', async () => {
    await installTestStorageKey();
    // Nothing awaited in between: sealing is asynchronous, the order must still hold.
    void cache.set(TOKEN_ENTRY_KEY, { ...ENTRY, expiresAt: 1 });
    void cache.set(TOKEN_ENTRY_KEY, { ...ENTRY, expiresAt: 2 });
    void cache.set(USER_ENTRY_KEY, { id_token: 'old' });
    void cache.remove(USER_ENTRY_KEY);
    await protectedWritesSettled();
    expect(await cache.get(TOKEN_ENTRY_KEY)).toEqual({ ...ENTRY, expiresAt: 2 });
    expect(local.getItem(USER_ENTRY_KEY)).toBeNull();
  });
});
