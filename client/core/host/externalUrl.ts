import { getHostBridge, HOST_OP, invokeHost, type HostBridge } from './hostBridge';

/** A scheme-relative address ("//host/path") gets the secure web scheme. */
export function normalizeUrl(url: string): string {
  return url.startsWith('//') ? `https:${url}` : url;
}

const EXTERNAL = /^(?:https?:)?\/\//i;

/** Whether an address leaves the client: a web address, or a scheme-relative one. */
export function isExternalUrl(url: string): boolean {
  return EXTERNAL.test(url);
}

/** A new browsing context that cannot reach back into this page. */
export function openInNewContext(url: string): void {
  window.open(url, '_blank', 'noopener,noreferrer');
}

/**
 * Opens an address outside the client and says when it could not: through the host's link opener
 * in the shell (which refuses what it will not open, such as the product's own link schemes), in a
 * new browsing context otherwise. Callers with a fallback of their own (another address) use this.
 */
export async function tryOpenExternalUrl(
  url: string,
  host: HostBridge | undefined = getHostBridge(),
): Promise<void> {
  const target = normalizeUrl(url);
  if (!host) {
    openInNewContext(target);
    return;
  }
  await invokeHost(HOST_OP.openUrl, { url: target }, host);
}

/**
 * Opens an address outside the client: through the host's link opener in the shell, in a new
 * browsing context otherwise. A failing host opener falls back to the new context so the user
 * still gets the page.
 */
export async function openExternalUrl(
  url: string,
  host: HostBridge | undefined = getHostBridge(),
): Promise<void> {
  try {
    await tryOpenExternalUrl(url, host);
  } catch (error) {
    const target = normalizeUrl(url);
    console.error('[Host]', `Failed to open URL with the system handler: ${target}`, error);
    openInNewContext(target);
  }
}
