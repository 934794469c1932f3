import { APP_URL_SCHEME } from '../env/appManifest';
import {
  getHostBridge,
  HOST_EVENT,
  HOST_OP,
  invokeHost,
  onHostEvent,
  type HostBridge,
} from './hostBridge';
import { normalizeUrl } from './externalUrl';

/** Where the connector authorisation comes back to. */
export const CONNECTORS_RETURN_URL = `${APP_URL_SCHEME}://settings/connectors`;
/** Where a contacts import's authorisation comes back to. */
export const PEOPLE_RETURN_URL = `${APP_URL_SCHEME}://settings/people`;

export type DeepLinkReturn =
  | { status: 'returned'; url: string; oauthError?: string; importTicket?: string }
  | { status: 'cancelled' };

export interface DeepLinkWaitOptions {
  /** The link the service was told to send the user back to. */
  returnUrl: string;
  /** The authorisation page, opened in the system's browser. */
  authorizationUrl: string;
  /** Aborting it (the user cancelled in the client) ends the wait as cancelled. */
  signal?: AbortSignal;
  host?: HostBridge;
}

/**
 * Whether `link` is the return address itself or lies below it. A bare prefix test would let
 * "nimbrel://settings/connectors-evil" stand in for "nimbrel://settings/connectors".
 */
export function isReturnLink(link: string, returnUrl: string): boolean {
  if (!link.startsWith(returnUrl)) return false;
  const rest = link.slice(returnUrl.length);
  return rest === '' || rest.startsWith('?') || rest.startsWith('#') || rest.startsWith('/');
}

function queryValue(link: string, key: string): string | undefined {
  const queryStart = link.indexOf('?');
  if (queryStart < 0) return undefined;
  const hash = link.indexOf('#', queryStart);
  const query = link.slice(queryStart + 1, hash < 0 ? undefined : hash);
  return new URLSearchParams(query).get(key) ?? undefined;
}

function linksOf(payload: unknown): string[] {
  if (typeof payload === 'string') return [payload];
  if (Array.isArray(payload)) return payload.filter((x): x is string => typeof x === 'string');
  return [];
}

/**
 * Opens an authorisation page in the system's browser and waits for the deep link that brings
 * the user back. Listening starts before the page opens, so a fast return is not missed. Links
 * that do not lead to the return address are ignored; they belong to no one here. A failure to
 * open the page rejects with that failure.
 */
export function waitForDeepLinkReturn({
  returnUrl,
  authorizationUrl,
  signal,
  host = getHostBridge(),
}: DeepLinkWaitOptions): Promise<DeepLinkReturn> {
  return new Promise<DeepLinkReturn>((resolve, reject) => {
    if (signal?.aborted) {
      resolve({ status: 'cancelled' });
      return;
    }
    let done = false;
    const finish = (end: () => void) => {
      if (done) return;
      done = true;
      stopListening();
      signal?.removeEventListener('abort', onAbort);
      end();
    };
    const onAbort = () => finish(() => resolve({ status: 'cancelled' }));
    const stopListening = onHostEvent(
      HOST_EVENT.deepLink,
      (payload) => {
        const link = linksOf(payload).find((candidate) => isReturnLink(candidate, returnUrl));
        if (link === undefined) return;
        finish(() =>
          resolve({
            status: 'returned',
            url: link,
            oauthError: queryValue(link, 'oauth_error'),
            importTicket: queryValue(link, 'import_ticket'),
          }),
        );
      },
      host,
    );
    signal?.addEventListener('abort', onAbort);
    invokeHost(HOST_OP.openUrl, { url: normalizeUrl(authorizationUrl) }, host).catch(
      (error: unknown) => finish(() => reject(error)),
    );
  });
}
