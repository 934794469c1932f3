import { resolveApiUrl } from './apiPaths';
import { FetchError } from './FetchError';
import { keysToCamelCase, keysToSnakeCase } from './keyConversion';
import { DEFAULT_REQUEST_TIMEOUT_MS, runWithTimeout } from './requestLifetime';
import { forceRefreshToken, readAccessToken, runLogoutHandler } from './sessionHooks';

const LOG_PREFIX = '[ApiClient]';
const EMAIL_CLAIM_MISSING = 'EMAIL_CLAIM_MISSING';
const SESSION_EXPIRED_TEXTS: readonly (readonly [text: string, log: string])[] = [
  ['Please log in again.', 'Session expired'],
  ['Signature has expired', 'Signature expired'],
];

export interface ApiRequestOptions extends Omit<RequestInit, 'body' | 'headers' | 'signal'> {
  /** A plain object or array is sent as JSON; form data, strings and other bodies as they are. */
  body?: unknown;
  /** Extra headers; they override the defaults. */
  headers?: HeadersInit;
  /** Milliseconds before the request is abandoned. */
  timeout?: number;
  signal?: AbortSignal | null;
  skipSnakeCaseConversion?: boolean;
  /** Response keys whose values are passed on without converting any key inside them. */
  opaqueResponseKeys?: ReadonlySet<string> | readonly string[];
}

export type ResponseSelector<TBody, TResult> = (body: TBody) => TResult;

function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (value === null || typeof value !== 'object') return false;
  const proto: unknown = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

function isFormData(value: unknown): value is FormData {
  return typeof FormData !== 'undefined' && value instanceof FormData;
}

function isJsonBody(value: unknown): boolean {
  return (
    isPlainObject(value) ||
    Array.isArray(value) ||
    typeof value === 'number' ||
    typeof value === 'boolean'
  );
}

function encodeBody(body: unknown, skipConversion: boolean | undefined): BodyInit | undefined {
  if (body === undefined || body === null) return undefined;
  if (isJsonBody(body)) return JSON.stringify(skipConversion ? body : keysToSnakeCase(body));
  return body as BodyInit;
}

function buildHeaders(body: unknown, token: string | undefined, extra?: HeadersInit): Headers {
  const headers = new Headers();
  // Form data must go without Content-Type so the transport sets the multipart boundary.
  if (!isFormData(body)) {
    headers.set('Content-Type', 'application/json');
    headers.set('Accept', 'application/json');
  }
  if (token) headers.set('Authorization', `Bearer ${token}`);
  new Headers(extra).forEach((value, name) => headers.set(name, value));
  return headers;
}

function presentField(value: unknown): unknown {
  return value === undefined || value === null || value === '' ? undefined : value;
}

function asText(value: unknown): string {
  if (typeof value === 'string') return value;
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return String(value);
  }
}

async function endSessionIfExpired(message: unknown): Promise<void> {
  if (typeof message !== 'string') return;
  const match = SESSION_EXPIRED_TEXTS.find(([text]) => message.includes(text));
  if (!match) return;
  console.warn(LOG_PREFIX, match[1]);
  try {
    await runLogoutHandler();
  } catch (error) {
    console.error(LOG_PREFIX, 'Logout after session expiry failed:', error);
  }
}

async function errorFromResponse(status: number, body: unknown): Promise<FetchError> {
  const fields = isPlainObject(body) ? body : {};
  const raw = presentField(fields.error) ?? presentField(fields.detail);
  const code = presentField(fields.code);
  await endSessionIfExpired(raw);
  return new FetchError(raw === undefined ? `HTTP ${status}` : asText(raw), {
    statusCode: status,
    isNetworkError: false,
    code: code === undefined ? undefined : asText(code),
  });
}

async function readJson(response: Response, signal: AbortSignal): Promise<unknown> {
  try {
    return JSON.parse(await response.text()) as unknown;
  } catch (error) {
    // A time-out or cancellation while reading is reported as such, not as a bad body.
    if (signal.aborted) throw error;
    const reason = error instanceof Error && error.message ? error.message : 'Invalid JSON';
    throw new FetchError(`Invalid JSON response: ${reason}`, { statusCode: response.status });
  }
}

async function attempt(
  path: string,
  options: ApiRequestOptions,
  explicitToken: string | undefined,
): Promise<unknown> {
  const {
    body,
    headers,
    timeout = DEFAULT_REQUEST_TIMEOUT_MS,
    signal,
    skipSnakeCaseConversion,
    opaqueResponseKeys,
    ...init
  } = options;
  return runWithTimeout(timeout, signal, async (requestSignal) => {
    const token = explicitToken ?? (await readAccessToken());
    const response = await fetch(resolveApiUrl(path) ?? path, {
      ...init,
      headers: buildHeaders(body, token, headers),
      body: encodeBody(body, skipSnakeCaseConversion),
      credentials: 'include',
      signal: requestSignal,
    });
    const data = await readJson(response, requestSignal);
    if (!response.ok) throw await errorFromResponse(response.status, data);
    const opaqueKeys = opaqueResponseKeys ? new Set(opaqueResponseKeys) : undefined;
    return keysToCamelCase(data, { opaqueKeys });
  });
}

/**
 * The JSON request every service call goes through. `path` is resolved against the API base but
 * not versioned: pass `versionedPath(...)` for "/api/" paths. Resolves to the camelCase body, or
 * to what `selector` takes from it. Every failure is a `FetchError`, except a cancellation by the
 * caller's own signal, which is passed on unchanged.
 */
export async function apiRequest<TBody = unknown, TResult = TBody>(
  path: string,
  options: ApiRequestOptions = {},
  selector?: ResponseSelector<TBody, TResult>,
): Promise<TResult> {
  let body: unknown;
  try {
    body = await attempt(path, options, undefined);
  } catch (error) {
    if (!(error instanceof FetchError) || error.code !== EMAIL_CLAIM_MISSING) throw error;
    console.warn(LOG_PREFIX, `${EMAIL_CLAIM_MISSING} - refreshing token and retrying`);
    const token = await forceRefreshToken().catch(() => undefined);
    if (!token) throw error;
    body = await attempt(path, options, token);
  }
  return selector ? selector(body as TBody) : (body as TResult);
}
