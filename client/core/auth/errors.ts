import { isFetchError } from '../api/FetchError';

export const TOKEN_TIMEOUT_MS = 10_000;

export class TokenTimeoutError extends Error {
  override readonly name = 'TokenTimeoutError';
  constructor() {
    super('getAccessTokenSilently timed out after 10s');
  }
}

/** The stored service user has an old numeric id; the account must sign in again. */
export class LegacyUserIdError extends Error {
  override readonly name = 'LegacyUserIdError';
  constructor() {
    super('Legacy numeric user id');
  }
}

/** The service reports the account as deleted ("ACCOUNT_DELETED"). */
export class AccountDeletedError extends Error {
  override readonly name = 'AccountDeletedError';
  constructor(options?: { cause?: unknown }) {
    super('Account has been deleted', options);
  }
}

const NETWORK_MESSAGES = [
  'failed to fetch',
  'networkerror',
  'network error',
  'load failed',
  'network request failed',
  "timeout when executing 'fetch'",
];

/**
 * True for failures that say nothing about the account: no answer, a time-out, a connection that
 * broke. Those must never sign anyone out.
 */
export function isNetworkFailure(error: unknown): boolean {
  if (error instanceof TokenTimeoutError) return true;
  if (isFetchError(error)) return error.isNetworkError;
  if (error instanceof TypeError) return true;
  const message = error instanceof Error ? error.message.toLowerCase() : '';
  return NETWORK_MESSAGES.some((text) => message.includes(text));
}

/** Rejects with `TokenTimeoutError` when `promise` has not settled within the limit. */
export function withTokenTimeout<T>(promise: Promise<T>, ms = TOKEN_TIMEOUT_MS): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new TokenTimeoutError()), ms);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}
