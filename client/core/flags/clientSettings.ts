import { apiBaseUrl } from '../api/apiPaths';

/**
 * Deployment settings of the flags, version check and downloads that do not come from `ENV` yet.
 * A page may override them like any other setting through `__RUNTIME_ENV__`.
 */

/** Addresses in this domain belong to the maker's staff, who alone see preview features. */
export const DEFAULT_INTERNAL_EMAIL_DOMAIN = 'nimbrel.test';
/** Path of the desktop download manifest on the service when no address is configured. */
export const DEFAULT_DOWNLOADS_MANIFEST_PATH = '/downloads/manifest.json';

function runtimeOverride(key: string): string | undefined {
  const scope = globalThis as { __RUNTIME_ENV__?: unknown };
  const source = scope.__RUNTIME_ENV__;
  if (typeof source !== 'object' || source === null) return undefined;
  const value = (source as Record<string, unknown>)[key];
  return typeof value === 'string' ? value : undefined;
}

export function getInternalEmailDomain(): string {
  return (runtimeOverride('internalEmailDomain') ?? DEFAULT_INTERNAL_EMAIL_DOMAIN).trim();
}

export function getDesktopDownloadsManifestUrl(): string {
  return (
    runtimeOverride('desktopDownloadsManifestUrl') ??
    `${apiBaseUrl()}${DEFAULT_DOWNLOADS_MANIFEST_PATH}`
  );
}
