import { FetchError } from '../api/FetchError';

/** Retries after the first failed read; four attempts in all. */
export const MAX_QUERY_RETRIES = 3;
const FIRST_RETRY_DELAY_MS = 1000;
const MAX_RETRY_DELAY_MS = 10000;

/**
 * Only failures that may pass by themselves are retried: no answer at all, or a server error.
 * Client errors and unreadable answers would fail the same way again.
 */
export function isRetriableError(error: unknown): boolean {
  if (!(error instanceof FetchError)) return false;
  const status = error.statusCode;
  if (status === undefined) return error.isNetworkError;
  return status >= 500 && status <= 599;
}

/** `failureCount` is 0 when deciding on the first retry. */
export function shouldRetryQuery(failureCount: number, error: unknown): boolean {
  return failureCount < MAX_QUERY_RETRIES && isRetriableError(error);
}

/** 1000, 2000, 4000 ms…, never more than 10000 ms. */
export function queryRetryDelay(failureCount: number): number {
  return Math.min(FIRST_RETRY_DELAY_MS * 2 ** failureCount, MAX_RETRY_DELAY_MS);
}
