import { queryRetryDelay, shouldRetryQuery } from '../../core/query/retryPolicy';

export interface RetryScheduler {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

function wait(ms: number, scheduler: RetryScheduler, signal: AbortSignal): Promise<void> {
  return new Promise((resolve, reject) => {
    if (signal.aborted) return reject(signal.reason as Error);
    const handle = scheduler.setTimeout(() => {
      signal.removeEventListener('abort', onAbort);
      resolve();
    }, ms);
    const onAbort = () => {
      scheduler.clearTimeout(handle);
      reject(signal.reason as Error);
    };
    signal.addEventListener('abort', onAbort, { once: true });
  });
}

/**
 * Runs a read with the query cache's retry rule: failures that may pass by themselves are tried
 * again after 1, 2 and 4 seconds; anything else, or a cancellation, fails at once.
 */
export async function fetchWithRetries<T>(
  read: (signal: AbortSignal) => Promise<T>,
  signal: AbortSignal,
  scheduler: RetryScheduler,
): Promise<T> {
  for (let failures = 0; ; failures++) {
    try {
      return await read(signal);
    } catch (error) {
      if (signal.aborted || !shouldRetryQuery(failures, error)) throw error;
      await wait(queryRetryDelay(failures), scheduler, signal);
    }
  }
}
