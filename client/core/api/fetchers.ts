import { isAbsoluteWebUrl, isAppApiUrl, resolveApiUrl } from './apiPaths';
import { FetchError } from './FetchError';
import { DEFAULT_REQUEST_TIMEOUT_MS, runWithTimeout } from './requestLifetime';
import { readAccessToken } from './sessionHooks';

export const TEXT_ACCEPT = 'text/plain, text/markdown, application/json, */*';
export const BYTES_ACCEPT =
  'application/vnd.nimbrel.slides+zip, application/vnd.nimbrel.document+zip, ' +
  'application/vnd.nimbrel.artifact+zip, application/zip, application/octet-stream, */*';

const LOCAL_HOSTS = new Set(['localhost', '127.0.0.1', '[::1]']);
const LOCAL_API_PORT = '3000';
const SHARE_DOWNLOAD_PATH = /^\/api\/(?:[^/]+\/)?shares\/[^/]+\/download(?:\/|$)/;

/** What an image or file viewer needs to load a file: its URL and any headers to send. */
export interface FileSource {
  url: string;
  headers: Record<string, string>;
}

function isExternal(input: string): boolean {
  return isAbsoluteWebUrl(input) && !isAppApiUrl(input);
}

// The local service's share downloads answer to the token alone.
function isLocalShareDownload(resolved: string): boolean {
  try {
    const url = new URL(resolved);
    return (
      LOCAL_HOSTS.has(url.hostname) &&
      url.port === LOCAL_API_PORT &&
      SHARE_DOWNLOAD_PATH.test(url.pathname)
    );
  } catch {
    return false;
  }
}

async function authorization(): Promise<Record<string, string>> {
  const token = await readAccessToken();
  return token ? { Authorization: `Bearer ${token}` } : {};
}

/** The source of a file for a viewer; the token goes only to the service's own API. */
export async function fileFetcher(url: string | null | undefined): Promise<FileSource | undefined> {
  const resolved = resolveApiUrl(url);
  if (!url || !resolved) return undefined;
  const ownApi = url.trim().startsWith('/') || isAppApiUrl(resolved);
  return { url: resolved, headers: ownApi ? await authorization() : {} };
}

async function errorFromResponse(response: Response): Promise<FetchError> {
  let text = '';
  try {
    text = await response.text();
  } catch {
    // An unreadable body falls back to the status line.
  }
  return new FetchError(text || `HTTP ${response.status}`, { statusCode: response.status });
}

type ReadBody<T> = (response: Response) => Promise<T>;

interface FetchKind<T> {
  accept: string;
  /** Text still names what it accepts on outside sites; bytes go bare. */
  acceptWhenExternal: boolean;
  /** Bytes of a local share download carry the token and nothing else. */
  bareLocalShareDownload: boolean;
  read: ReadBody<T>;
}

const TEXT: FetchKind<string> = {
  accept: TEXT_ACCEPT,
  acceptWhenExternal: true,
  bareLocalShareDownload: false,
  read: (response) => response.text(),
};

const BYTES: FetchKind<ArrayBuffer> = {
  accept: BYTES_ACCEPT,
  acceptWhenExternal: false,
  bareLocalShareDownload: true,
  read: (response) => response.arrayBuffer(),
};

async function getWithRules<T>(url: string, timeoutMs: number, kind: FetchKind<T>): Promise<T> {
  const resolved = resolveApiUrl(url);
  if (!resolved) throw new FetchError('Missing URL');
  return runWithTimeout(timeoutMs, undefined, async (signal) => {
    const init: RequestInit = { method: 'GET', signal };
    if (isExternal(url)) {
      // No token and no cookies leave for another site.
      init.headers = kind.acceptWhenExternal ? { Accept: kind.accept } : {};
    } else if (kind.bareLocalShareDownload && isLocalShareDownload(resolved)) {
      init.headers = await authorization();
    } else {
      init.headers = { ...(await authorization()), Accept: kind.accept };
      init.credentials = 'same-origin';
    }
    const response = await fetch(resolved, init);
    if (!response.ok) throw await errorFromResponse(response);
    return kind.read(response);
  });
}

/** GET a file as text. */
export function textFetcher(url: string, timeoutMs = DEFAULT_REQUEST_TIMEOUT_MS): Promise<string> {
  return getWithRules(url, timeoutMs, TEXT);
}

/** GET a file as bytes (packages, archives, documents). */
export function arrayBufferFetcher(
  url: string,
  timeoutMs = DEFAULT_REQUEST_TIMEOUT_MS,
): Promise<ArrayBuffer> {
  return getWithRules(url, timeoutMs, BYTES);
}
