import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  clearSessionHooks,
  forceRefreshToken,
  getAccessToken,
  readAccessToken,
  setAccessTokenGetter,
  setForceRefreshHandler,
} from './sessionHooks';

afterEach(clearSessionHooks);

describe('session hooks', () => {
  it('have no token getter until one is registered, and registering replaces it', async () => {
    expect(getAccessToken()).toBeUndefined();
    expect(await readAccessToken()).toBeUndefined();
    const first = () => 'a';
    setAccessTokenGetter(first);
    expect(getAccessToken()).toBe(first);
    setAccessTokenGetter(async () => 'b');
    expect(await readAccessToken()).toBe('b');
  });

  it('refresh is single-flight and the slot clears after a failure', async () => {
    expect(await forceRefreshToken()).toBeUndefined();
    const handler = vi.fn().mockRejectedValueOnce(new Error('denied')).mockResolvedValue('t2');
    setForceRefreshHandler(handler);
    const [a, b] = [forceRefreshToken(), forceRefreshToken()];
    expect(a).toBe(b);
    await expect(a).rejects.toThrow('denied');
    expect(await forceRefreshToken()).toBe('t2');
    expect(handler).toHaveBeenCalledTimes(2);
  });

  it('a handler that throws synchronously does not jam the slot', async () => {
    setForceRefreshHandler(() => {
      throw new Error('sync');
    });
    await expect(forceRefreshToken()).rejects.toThrow('sync');
    setForceRefreshHandler(async () => 'ok');
    expect(await forceRefreshToken()).toBe('ok');
  });
});
