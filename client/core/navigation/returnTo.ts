/** Query keys an identity-provider callback adds; they must never survive into a return path. */
export const AUTH_CALLBACK_QUERY_KEYS: readonly string[] = [
  'code',
  'state',
  'iss',
  'error',
  'error_description',
];

export const LOGIN_ROUTE = '/login';
export const ERROR_ROUTE = '/error';

function decodeKey(raw: string): string {
  try {
    return decodeURIComponent(raw.replace(/\+/g, ' '));
  } catch {
    return raw;
  }
}

/**
 * Removes the callback keys from a query string ("?a=1&code=2" gives "?a=1"). The other pairs keep
 * their original text: re-encoding them could change what the screen reads back after sign-in.
 */
export function stripAuthCallbackKeys(search: string): string {
  const query = search.startsWith('?') ? search.slice(1) : search;
  if (!query) return '';
  const kept = query
    .split('&')
    .filter((pair) => pair !== '')
    .filter((pair) => !AUTH_CALLBACK_QUERY_KEYS.includes(decodeKey(pair.replace(/=.*$/s, ''))));
  return kept.length ? `?${kept.join('&')}` : '';
}

/** The path (and query) to come back to after signing in. */
export function getReturnToPath(pathname: string, search: string): string {
  return pathname + stripAuthCallbackKeys(search);
}

/** Where the signed-in gate sends a signed-out user who opened `pathname` + `search`. */
export function getLoginRedirect(pathname: string, search: string): string {
  return `${LOGIN_ROUTE}?returnTo=${encodeURIComponent(getReturnToPath(pathname, search))}`;
}
