import { afterEach, describe, expect, it, vi } from 'vitest';
import { openSealedText, sealText } from './aesGcm';
import { loadStorageKey } from './storageKey';

const KEY_BYTES = new Uint8Array(32).fill(7);
const keyText = (bytes: Uint8Array) => btoa(String.fromCharCode(...bytes));

function installHost(answer: () => Promise<unknown>) {
  const invoke = vi.fn(answer);
  vi.stubGlobal('__NIMBREL_HOST__', { invoke });
  return invoke;
}

afterEach(() => vi.unstubAllGlobals());

describe('loadStorageKey', () => {
  it.each([
    [true, true],
    [false, false],
    [undefined, true],
  ])('uses the shell key (protected: %s) and reports its protection', async (flag, expected) => {
    const invoke = installHost(async () => ({ key: keyText(KEY_BYTES), protected: flag }));
    const loaded = await loadStorageKey();
    expect(invoke).toHaveBeenCalledWith('auth.storageKey', undefined);
    expect(loaded).toMatchObject({ isProtected: expected, source: 'host' });
    // The same bytes give the same key: text sealed before a restart opens after it.
    const again = await loadStorageKey();
    expect(await openSealedText(again!.key, await sealText(loaded!.key, 'x'))).toBe('x');
  });

  it.each([
    ['an unknown operation', () => Promise.reject(new Error('unknown host operation'))],
    ['a short key', async () => ({ key: keyText(new Uint8Array(16)), protected: true })],
    ['no key at all', async () => null],
  ])('falls back to the browser key after %s', async (_case, answer) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    installHost(answer);
    // No IndexedDB in this environment: the fallback finds no key either.
    await expect(loadStorageKey()).resolves.toBeUndefined();
    expect(console.warn).toHaveBeenCalled();
  });

  it('gives up on a keyring that never answers', async () => {
    vi.useFakeTimers();
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    installHost(() => new Promise(() => {}));
    const loading = loadStorageKey();
    await vi.advanceTimersByTimeAsync(8000);
    await expect(loading).resolves.toBeUndefined();
    vi.useRealTimers();
  });
});
