import { onlineManager, type QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FetchError } from '../api/FetchError';
import type { NetworkState } from './networkState';
import { connectQueryCacheToNetworkState, createNimbrelQueryClient } from './queryCache';

let client: QueryClient;

beforeEach(() => {
  vi.useFakeTimers();
  client = createNimbrelQueryClient();
  client.mount();
});

afterEach(() => {
  client.unmount();
  client.clear();
  onlineManager.setOnline(true);
  vi.useRealTimers();
});

/** Runs a read that always fails with `error`; gives the times of its attempts. */
async function attemptTimes(error: unknown): Promise<number[]> {
  const start = Date.now();
  const times: number[] = [];
  const read = client
    .fetchQuery({
      queryKey: ['failing'],
      queryFn: () => {
        times.push(Date.now() - start);
        throw error;
      },
    })
    .catch((failure: unknown) => failure);
  await vi.runAllTimersAsync();
  expect(await read).toBe(error);
  return times;
}

describe('read retries', () => {
  const RETRIED = [0, 1000, 3000, 7000];
  it.each<[string, number[], unknown]>([
    ['503', RETRIED, new FetchError('HTTP 503', { statusCode: 503 })],
    ['500', RETRIED, new FetchError('HTTP 500', { statusCode: 500 })],
    ['network error', RETRIED, new FetchError('Failed to fetch', { isNetworkError: true })],
    [
      'time-out',
      RETRIED,
      new FetchError('Request timeout after 30000ms', { isNetworkError: true }),
    ],
    ['404', [0], new FetchError('Not found', { statusCode: 404 })],
    ['429', [0], new FetchError('Slow down', { statusCode: 429 })],
    ['invalid answer', [0], new FetchError('Invalid JSON response: x', { statusCode: 200 })],
    ['status-less non-network error', [0], new FetchError('odd')],
    ['plain error', [0], new TypeError('bug')],
  ])('%s: attempts at %j ms', async (_name, expected, error) => {
    expect(await attemptTimes(error)).toEqual(expected);
  });

  it('never retries writes', async () => {
    const mutationFn = vi.fn(() => Promise.reject(new FetchError('HTTP 503', { statusCode: 503 })));
    const write = client
      .getMutationCache()
      .build(client, { mutationFn })
      .execute(undefined)
      .catch((failure: unknown) => failure);
    await vi.runAllTimersAsync();
    expect(await write).toMatchObject({ statusCode: 503 });
    expect(mutationFn).toHaveBeenCalledTimes(1);
  });

  it('returns cached data offline and pauses retries until the network returns', async () => {
    let state: NetworkState = { isConnected: false, isInternetReachable: false };
    const listeners = new Set<(next: NetworkState) => void>();
    const disconnect = connectQueryCacheToNetworkState({
      current: () => state,
      subscribe: (listener) => {
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
    });
    expect(onlineManager.isOnline()).toBe(false);

    client.setQueryData(['cached'], 'kept');
    expect(await client.ensureQueryData({ queryKey: ['cached'], queryFn: () => 'fresh' })).toBe(
      'kept',
    );

    const queryFn = vi
      .fn()
      .mockRejectedValueOnce(new FetchError('Failed to fetch', { isNetworkError: true }))
      .mockResolvedValue('answer');
    const read = client.fetchQuery({ queryKey: ['paused'], queryFn });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(queryFn).toHaveBeenCalledTimes(1);

    state = { isConnected: true, isInternetReachable: true };
    listeners.forEach((listener) => listener(state));
    await vi.runAllTimersAsync();
    expect(await read).toBe('answer');
    expect(queryFn).toHaveBeenCalledTimes(2);
    disconnect();
  });
});
