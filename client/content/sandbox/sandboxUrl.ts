import { ENV } from '../../core/env/env';
import { getHostBridge } from '../../core/host/hostBridge';
import { SANDBOX_PAGE_ASSET } from './sandboxPolicy';

/** The desktop shell's second scheme: the same build's sandbox page, on an origin of its own. */
export const SHELL_SANDBOX_ORIGIN = 'app-sandbox://localhost';

/**
 * Where the sandbox page comes from: the shell's sandbox scheme on the desktop, the configured
 * `htmlSandboxUrl` in a browser. Undefined when a browser deployment has none, or names the app's
 * own origin (a page there would share the app's policy, where no script of the page may run).
 */
export function resolveSandboxPageUrl(
  configured: string = ENV.htmlSandboxUrl,
  inShell: boolean = getHostBridge() !== undefined,
  appOrigin: string | undefined = globalThis.location?.origin,
): string | undefined {
  if (inShell) return `${SHELL_SANDBOX_ORIGIN}/${SANDBOX_PAGE_ASSET}`;
  if (!configured) return undefined;
  let url: URL;
  try {
    url = new URL(configured);
  } catch {
    return undefined;
  }
  if (url.protocol !== 'https:' && url.protocol !== 'http:') return undefined;
  if (appOrigin && url.origin === appOrigin) return undefined;
  return url.href;
}
