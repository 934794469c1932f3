/**
 * Opens an address outside the client. The host's link opener takes this over once the bridge
 * offers it; in a browser a new context without opener or referrer is the closest equivalent.
 * With "noopener" the browser answers null even on success, so only a throw counts as failure.
 */
export async function openOutside(url: string): Promise<void> {
  window.open(url, '_blank', 'noopener,noreferrer');
}
