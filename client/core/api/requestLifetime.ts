import { FetchError } from './FetchError';

export const DEFAULT_REQUEST_TIMEOUT_MS = 30000;
// Timers overflow (and fire at once) beyond this delay.
const MAX_TIMER_DELAY_MS = 2 ** 31 - 1;

function failureMessage(error: unknown): string {
  return error instanceof Error ? error.message : typeof error === 'string' ? error : '';
}

/** A failure without an HTTP answer; the flag tells the retry rule the network is to blame. */
export function toNetworkFetchError(error: unknown): FetchError {
  const message = failureMessage(error) || 'Network request failed';
  const isNetworkError = error instanceof TypeError || /fetch/i.test(message);
  return new FetchError(message, { isNetworkError });
}

/**
 * Runs one request under a time-out merged with the caller's signal. The work sees a single signal
 * that fires on either. A time-out becomes a `FetchError`, the caller's own cancellation is passed
 * on unchanged, and any other non-`FetchError` failure becomes a `FetchError`. The timer and the
 * listener on the caller's signal never outlive the call.
 */
export async function runWithTimeout<T>(
  timeoutMs: number,
  callerSignal: AbortSignal | null | undefined,
  work: (signal: AbortSignal) => Promise<T>,
): Promise<T> {
  if (callerSignal?.aborted) throw callerSignal.reason;
  const controller = new AbortController();
  let timedOut = false;
  const onCallerAbort = () => controller.abort(callerSignal?.reason);
  callerSignal?.addEventListener('abort', onCallerAbort, { once: true });
  // An infinite time-out means none; anything else is clamped to what a timer can hold.
  const timer = Number.isFinite(timeoutMs)
    ? setTimeout(
        () => {
          timedOut = true;
          controller.abort();
        },
        Math.min(Math.max(timeoutMs, 0), MAX_TIMER_DELAY_MS),
      )
    : undefined;
  try {
    return await work(controller.signal);
  } catch (error) {
    if (timedOut) {
      throw new FetchError(`Request timeout after ${timeoutMs}ms`, { isNetworkError: true });
    }
    if (callerSignal?.aborted || error instanceof FetchError) throw error;
    throw toNetworkFetchError(error);
  } finally {
    clearTimeout(timer);
    callerSignal?.removeEventListener('abort', onCallerAbort);
  }
}
