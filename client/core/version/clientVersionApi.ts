import { resolveApiUrl, versionedPath } from '../api/apiPaths';
import { apiRequest } from '../api/apiRequest';
import { FetchError } from '../api/FetchError';
import { keysToCamelCase } from '../api/keyConversion';

export interface UpdateLinks {
  deepLink?: string;
  webLink?: string;
}

/** Supported and newest versions per platform ("windows", "macos", "ios", "android"). */
export interface ClientVersionInfo {
  minSupportedVersion: Partial<Record<string, string>>;
  latestVersion: Partial<Record<string, string>>;
  updateLinks: Partial<Record<string, UpdateLinks>>;
}

export const CLIENT_VERSION_PATH = '/api/client-version';

function textRecord(value: unknown): Partial<Record<string, string>> {
  const result: Partial<Record<string, string>> = {};
  if (typeof value !== 'object' || value === null) return result;
  for (const [key, entry] of Object.entries(value)) {
    if (typeof entry === 'string' && entry.trim() !== '') result[key] = entry.trim();
  }
  return result;
}

function linkRecord(value: unknown): Partial<Record<string, UpdateLinks>> {
  const result: Partial<Record<string, UpdateLinks>> = {};
  if (typeof value !== 'object' || value === null) return result;
  for (const [key, entry] of Object.entries(value)) {
    if (typeof entry !== 'object' || entry === null) continue;
    const { deepLink, webLink } = entry as Record<string, unknown>;
    result[key] = {
      deepLink: typeof deepLink === 'string' && deepLink !== '' ? deepLink : undefined,
      webLink: typeof webLink === 'string' && webLink !== '' ? webLink : undefined,
    };
  }
  return result;
}

/** The answer's "data" object, with missing or malformed parts read as "no entry". */
export function parseClientVersionAnswer(body: unknown): ClientVersionInfo {
  const data =
    typeof body === 'object' && body !== null ? (body as { data?: unknown }).data : undefined;
  const fields = typeof data === 'object' && data !== null ? (data as Record<string, unknown>) : {};
  return {
    minSupportedVersion: textRecord(fields.minSupportedVersion),
    latestVersion: textRecord(fields.latestVersion),
    updateLinks: linkRecord(fields.updateLinks),
  };
}

export function getClientVersion(): Promise<ClientVersionInfo> {
  return apiRequest(
    versionedPath(CLIENT_VERSION_PATH),
    { method: 'GET' },
    parseClientVersionAnswer,
  );
}

/** The same answer for a signed-out window: straight to the API base, without a token. */
export async function getClientVersionPublic(): Promise<ClientVersionInfo> {
  const url = resolveApiUrl(versionedPath(CLIENT_VERSION_PATH)) ?? CLIENT_VERSION_PATH;
  const response = await fetch(url, { method: 'GET', headers: { Accept: 'application/json' } });
  if (!response.ok) {
    throw new FetchError(`Failed to fetch client version: ${response.status}`, {
      statusCode: response.status,
    });
  }
  return parseClientVersionAnswer(keysToCamelCase(await response.json()));
}
