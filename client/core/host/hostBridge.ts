/**
 * The one place that knows the shell's bridge: operation names, how calls cross it and how host
 * events come back. Everything else in the client goes through the typed wrappers of this folder,
 * so a renamed operation is a one-line change here.
 */

/** Operation names the shell answers. */
export const HOST_OP = {
  openUrl: 'url.open',
  appVersion: 'app.version',
  webEngine: 'app.engine',
  isMaximized: 'window.isMaximized',
  minimize: 'window.minimize',
  maximize: 'window.maximize',
  unmaximize: 'window.unmaximize',
  close: 'window.close',
  startDragging: 'window.startDragging',
  currentDeepLink: 'deepLink.getCurrent',
  listenForDeepLinks: 'deepLink.listen',
  storageKey: 'auth.storageKey',
} as const;

/** Events the shell pushes into the page. */
export const HOST_EVENT = {
  deepLink: 'deep-link',
} as const;

export type HostEventListener = (payload: unknown) => void;

/** The object the shell places on the page before any client script runs. */
export interface HostBridge {
  invoke(op: string, args?: unknown): Promise<unknown>;
  /** Host events; the returned function stops listening. */
  on?(event: string, listener: HostEventListener): () => void;
}

type HostScope = { __NIMBREL_HOST__?: HostBridge };

/** The shell's bridge object; its presence is the client's only test for running in the shell. */
export function getHostBridge(scope: object = globalThis): HostBridge | undefined {
  const host = (scope as HostScope).__NIMBREL_HOST__;
  return host != null && typeof host.invoke === 'function' ? host : undefined;
}

/** Calls a host operation; rejects when there is no host or the host answers with a failure. */
export function invokeHost<T = unknown>(
  op: string,
  args?: unknown,
  host: HostBridge | undefined = getHostBridge(),
): Promise<T> {
  if (!host) return Promise.reject(new Error(`No desktop host for "${op}"`));
  try {
    return host.invoke(op, args) as Promise<T>;
  } catch (error) {
    return Promise.reject(error);
  }
}

/**
 * Listens to one host event; the returned function stops listening. Without a host (or with one
 * that sends no events) nothing ever arrives.
 */
export function onHostEvent(
  event: string,
  listener: HostEventListener,
  host: HostBridge | undefined = getHostBridge(),
): () => void {
  if (!host || typeof host.on !== 'function') return () => {};
  const stop = host.on(event, listener);
  return typeof stop === 'function' ? stop : () => {};
}
