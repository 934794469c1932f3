import type { EnvConfig } from '../env/envConfig';

export const MAX_QUEUED_EVENTS = 30;

/** Reporting is on exactly when a DSN is configured. */
export function isReportingConfigured(env: Pick<EnvConfig, 'sentryDsn'>): boolean {
  return env.sentryDsn.trim() !== '';
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

/**
 * Trace headers go to the service's API and nowhere else: one pattern matching URLs of its
 * origin. None when the API URL is empty or not an absolute URL.
 */
export function tracePropagationTargets(apiUrl: string): RegExp[] {
  let url: URL;
  try {
    url = new URL(apiUrl.trim());
  } catch {
    return [];
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return [];
  return [new RegExp(`^${escapeRegExp(`${url.protocol}//${url.host}`)}(?:[/?#]|$)`)];
}

/** The build's version; a native build number would follow a "+" but these builds have none. */
export function releaseName(version: string | undefined, buildNumber?: string): string | undefined {
  if (!version) return undefined;
  return buildNumber ? `${version}+${buildNumber}` : version;
}

/** IndexedDB lets reports taken offline wait for the connection instead of being lost. */
export function hasIndexedDb(scope: object = globalThis): boolean {
  return typeof (scope as { indexedDB?: unknown }).indexedDB === 'object';
}
