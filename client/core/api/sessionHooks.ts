/**
 * Registration points the session service fills after sign-in. Each slot holds one handler;
 * registering again replaces it. Until then requests go out without a token and nothing logs out.
 */

export type AccessTokenGetter = () =>
  Promise<string | null | undefined> | string | null | undefined;
export type LogoutHandler = () => Promise<void> | void;
export type ForceRefreshHandler = () => Promise<string | null | undefined>;

let tokenGetter: AccessTokenGetter | undefined;
let logoutHandler: LogoutHandler | undefined;
let forceRefreshHandler: ForceRefreshHandler | undefined;
let pendingRefresh: Promise<string | undefined> | undefined;

export function setAccessTokenGetter(getter: AccessTokenGetter | undefined): void {
  tokenGetter = getter;
}

export function setLogoutHandler(handler: LogoutHandler | undefined): void {
  logoutHandler = handler;
}

export function setForceRefreshHandler(handler: ForceRefreshHandler | undefined): void {
  forceRefreshHandler = handler;
}

/** Empties all three slots (sign-out, tests). */
export function clearSessionHooks(): void {
  tokenGetter = undefined;
  logoutHandler = undefined;
  forceRefreshHandler = undefined;
}

/** The registered token getter itself, for code that adds the token to its own requests. */
export function getAccessToken(): AccessTokenGetter | undefined {
  return tokenGetter;
}

/** The current access token, or undefined when there is no getter or no token. */
export async function readAccessToken(): Promise<string | undefined> {
  const token = await tokenGetter?.();
  return token || undefined;
}

/** Runs the logout handler, if one is registered, and waits for it. */
export async function runLogoutHandler(): Promise<void> {
  await logoutHandler?.();
}

/**
 * A new token bypassing any cache. Single-flight: concurrent callers share one refresh, and the
 * slot is cleared once it settles, whether it succeeded or not.
 */
export function forceRefreshToken(): Promise<string | undefined> {
  const handler = forceRefreshHandler;
  if (!handler) return Promise.resolve(undefined);
  if (pendingRefresh) return pendingRefresh;
  const refresh = Promise.resolve()
    .then(handler)
    .then((token) => token || undefined);
  pendingRefresh = refresh;
  const settle = () => {
    if (pendingRefresh === refresh) pendingRefresh = undefined;
  };
  refresh.then(settle, settle);
  return refresh;
}
