export interface FetchErrorInit {
  statusCode?: number;
  isNetworkError?: boolean;
  code?: string;
}

/**
 * The one error type of service requests. Callers and the query cache's retry rule branch on
 * `statusCode` and `isNetworkError`, never on the message text.
 */
export class FetchError extends Error {
  override readonly name = 'FetchError';
  readonly statusCode: number | undefined;
  readonly isNetworkError: boolean;
  readonly code: string | undefined;

  constructor(message: string, init: FetchErrorInit = {}) {
    super(message);
    this.statusCode = init.statusCode;
    this.isNetworkError = init.isNetworkError ?? false;
    this.code = init.code;
  }
}

export function isFetchError(error: unknown): error is FetchError {
  return error instanceof FetchError;
}
