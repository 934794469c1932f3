import { ENV } from '../env/env';

const API_PREFIX = '/api/';
const WS_SEGMENT = '/ws/';
const LOCAL_HOSTS = new Set(['localhost', '127.0.0.1', '[::1]']);
// A development build is served by the bundler on 8081 while the local service listens on 3000.
const DEV_SERVER_PORT = '8081';
const DEV_API_PORT = '3000';

function parseUrl(text: string): URL | undefined {
  try {
    return new URL(text);
  } catch {
    return undefined;
  }
}

// `URL.origin` is "null" for custom schemes such as the desktop shell's, so compare by parts.
function originOf(url: URL): string {
  return `${url.protocol}//${url.host}`;
}

function isWebUrl(url: URL): boolean {
  return url.protocol === 'http:' || url.protocol === 'https:';
}

function isLocalDevServer(url: URL): boolean {
  return isWebUrl(url) && LOCAL_HOSTS.has(url.hostname) && url.port === DEV_SERVER_PORT;
}

function pageOrigin(): string | undefined {
  const origin = (globalThis as { location?: { origin?: string } }).location?.origin;
  return origin && origin !== 'null' ? origin : undefined;
}

/** The base every relative API path is resolved against, without a trailing "/". */
export function apiBaseUrl(): string {
  const configured = ENV.apiUrl.trim().replace(/\/+$/, '');
  if (configured) return configured;
  const origin = pageOrigin();
  if (!origin) return '';
  const page = parseUrl(origin);
  if (page && isLocalDevServer(page)) {
    page.port = DEV_API_PORT;
    return originOf(page);
  }
  return origin;
}

/** Inserts the configured API version after the leading "/api/". */
export function versionedPath(path: string): string {
  const version = ENV.apiVersion;
  if (!version || !path.startsWith(API_PREFIX)) return path;
  return `${API_PREFIX}${version}/${path.slice(API_PREFIX.length)}`;
}

/** Inserts the configured API version after the first "/ws/". */
export function versionedWsPath(path: string): string {
  const version = ENV.apiVersion;
  if (!version || !path.includes(WS_SEGMENT)) return path;
  return path.replace(WS_SEGMENT, () => `${WS_SEGMENT}${version}/`);
}

/**
 * Absolute URL of a service path or URL; undefined for an empty one. Absolute URLs pass unchanged
 * except API URLs of the local development server, which are moved onto the API base.
 */
export function resolveApiUrl(input: string | null | undefined): string | undefined {
  const text = input?.trim();
  if (!text) return undefined;
  if (text.startsWith('/')) return apiBaseUrl() + text;
  const url = parseUrl(text);
  if (url && url.pathname.startsWith(API_PREFIX) && isLocalDevServer(url)) {
    return apiBaseUrl() + url.pathname + url.search + url.hash;
  }
  return text;
}

/** True for URLs of the service's API: same origin as the API base and a path under "/api/". */
export function isAppApiUrl(input: string | null | undefined): boolean {
  const resolved = resolveApiUrl(input);
  const apiRoot = resolveApiUrl(API_PREFIX);
  if (!resolved || !apiRoot) return false;
  const url = parseUrl(resolved);
  const root = parseUrl(apiRoot);
  if (!url || !root) return false;
  return originOf(url) === originOf(root) && url.pathname.startsWith(API_PREFIX);
}

/** True for absolute web URLs; relative paths are never external. */
export function isAbsoluteWebUrl(input: string): boolean {
  const url = parseUrl(input.trim());
  return url !== undefined && isWebUrl(url);
}

/** WebSocket URL of a service path: the resolved URL with its web scheme swapped for ws/wss. */
export function resolveWebSocketUrl(path: string): string | undefined {
  const resolved = resolveApiUrl(versionedWsPath(path));
  return resolved?.replace(/^http(s?):/i, (_match, secure: string) => `ws${secure}:`);
}
