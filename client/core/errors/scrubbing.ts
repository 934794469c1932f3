/** What every removed credential is replaced with before a report leaves the machine. */
export const FILTERED = '[Filtered]';

const BEARER_TOKEN = /\bBearer\s+(?!\[Filtered\])[^\s,;"']+/gi;
// "token" and "ticket" are the keys the service's stream and socket URLs carry credentials in;
// any key containing "token" (access_token, refresh_token…) is treated the same way.
const CREDENTIAL_QUERY_VALUE = /([?&](?:ticket|[^=&#\s]*token[^=&#\s]*)=)[^&#\s]*/gi;

/** Removes bearer tokens and credential query values from a URL or header value. */
export function scrubText(text: string): string {
  return text
    .replace(BEARER_TOKEN, `Bearer ${FILTERED}`)
    .replace(CREDENTIAL_QUERY_VALUE, `$1${FILTERED}`);
}

// Cookies carry sessions just as tokens do.
const COOKIE_HEADERS = new Set(['cookie', 'set-cookie']);

function isCredentialHeader(name: string): boolean {
  const lower = name.toLowerCase();
  return lower === 'authorization' || lower.includes('token') || COOKIE_HEADERS.has(lower);
}

/** A scrubbed copy: credential headers filtered whole, other text values scrubbed as text. */
export function scrubHeaders<T extends Record<string, unknown>>(headers: T): T {
  const copy: Record<string, unknown> = {};
  for (const [name, value] of Object.entries(headers)) {
    if (typeof value !== 'string') copy[name] = value;
    else copy[name] = isCredentialHeader(name) ? FILTERED : scrubText(value);
  }
  return copy as T;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

interface EventLike {
  message?: unknown;
  exception?: unknown;
  request?: unknown;
  contexts?: unknown;
}

// Error texts often quote the address that failed, credentials included.
function scrubException(exception: Record<string, unknown>): Record<string, unknown> {
  if (!Array.isArray(exception.values)) return exception;
  const values: unknown[] = exception.values.map((value: unknown) =>
    isRecord(value) && typeof value.value === 'string'
      ? { ...value, value: scrubText(value.value) }
      : value,
  );
  return { ...exception, values };
}

function scrubRequest(request: Record<string, unknown>): Record<string, unknown> {
  const scrubbed: Record<string, unknown> = { ...request };
  if (typeof request.url === 'string') scrubbed.url = scrubText(request.url);
  if (isRecord(request.headers)) scrubbed.headers = scrubHeaders(request.headers);
  if (typeof request.query_string === 'string') {
    scrubbed.query_string = scrubText(`?${request.query_string}`).slice(1);
  }
  delete scrubbed.cookies;
  return scrubbed;
}

/**
 * A copy of an event whose message, error texts, request URL, query and headers (and the failed
 * request's response headers) carry no credentials. The event given is not changed.
 */
export function scrubEvent<T extends EventLike>(event: T): T {
  const copy: T = { ...event };
  if (typeof event.message === 'string') copy.message = scrubText(event.message);
  if (isRecord(event.exception)) copy.exception = scrubException(event.exception);
  if (isRecord(event.request)) copy.request = scrubRequest(event.request);
  const response = isRecord(event.contexts) ? event.contexts.response : undefined;
  if (isRecord(event.contexts) && isRecord(response)) {
    const scrubbedResponse: Record<string, unknown> = { ...response };
    if (isRecord(response.headers)) scrubbedResponse.headers = scrubHeaders(response.headers);
    delete scrubbedResponse.cookies;
    copy.contexts = { ...event.contexts, response: scrubbedResponse };
  }
  return copy;
}

/** A copy of a breadcrumb with its data's URL and headers scrubbed; the original is untouched. */
export function scrubBreadcrumb<T extends object>(breadcrumb: T): T {
  const data = (breadcrumb as { data?: unknown }).data;
  if (!isRecord(data)) return breadcrumb;
  const scrubbed: Record<string, unknown> = { ...data };
  if (typeof data.url === 'string') scrubbed.url = scrubText(data.url);
  if (isRecord(data.headers)) scrubbed.headers = scrubHeaders(data.headers);
  return { ...breadcrumb, data: scrubbed };
}
