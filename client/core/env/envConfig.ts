import { BUILD_TIME_ENV } from './buildTimeEnv';

/**
 * Deployment settings, resolved once at load. The same build can be pointed at another deployment
 * by placing `__RUNTIME_ENV__` on the page's global scope before the client's scripts run.
 */

export interface EnvConfig {
  readonly apiUrl: string;
  readonly appUrl: string;
  readonly appStage: string;
  readonly isDev: boolean;
  readonly isProd: boolean;
  readonly auth0Domain: string;
  readonly auth0ClientId: string;
  readonly auth0Audience: string;
  readonly apiVersion: string;
  readonly sentryDsn: string;
  readonly sentryTracesSampleRate: number;
  /** Users whose address ends with "@" and this domain are staff and may use preview features. */
  readonly internalEmailDomain: string;
  /** Where a browser reads the desktop download links from. */
  readonly desktopDownloadsManifestUrl: string;
  /**
   * The page that runs agent-made HTML in a browser: it must be served from an origin other than
   * the app's (the desktop shell serves its own and ignores this). Empty: no HTML previews.
   */
  readonly htmlSandboxUrl: string;
  /** Host of the agent's web-search redirect links, which count as citations. Empty: none. */
  readonly citationRedirectHost: string;
}

/** The settings that come from a source; each key names the setting in every source. */
export const ENV_KEYS = [
  'apiUrl',
  'appUrl',
  'appStage',
  'auth0Domain',
  'auth0ClientId',
  'auth0Audience',
  'apiVersion',
  'sentryDsn',
  'sentryTracesSampleRate',
  'internalEmailDomain',
  'desktopDownloadsManifestUrl',
  'htmlSandboxUrl',
  'citationRedirectHost',
] as const;

export type EnvKey = (typeof ENV_KEYS)[number];

/** A source of setting texts; entries that are not strings are ignored. */
export type EnvSource = Readonly<Partial<Record<string, unknown>>>;

// Defaults point at the local stand-in of the service, so a plain build runs against it.
export const ENV_DEFAULTS: Readonly<Record<EnvKey, string>> = {
  apiUrl: 'http://127.0.0.1:3000',
  appUrl: 'http://127.0.0.1:3000',
  appStage: 'production',
  auth0Domain: 'http://127.0.0.1:3000',
  auth0ClientId: 'nimbrel-desktop',
  auth0Audience: 'https://api.nimbrel.local',
  apiVersion: 'v1',
  sentryDsn: '',
  sentryTracesSampleRate: '0',
  internalEmailDomain: 'nimbrel.test',
  desktopDownloadsManifestUrl: 'http://127.0.0.1:3000/downloads/manifest.json',
  htmlSandboxUrl: '',
  citationRedirectHost: '',
};

export interface EnvSources {
  runtime?: EnvSource | null;
  buildTime?: EnvSource | null;
}

function pick(key: EnvKey, sources: readonly (EnvSource | null | undefined)[]): string {
  for (const source of sources) {
    const value = source?.[key];
    if (typeof value === 'string') return value;
  }
  return ENV_DEFAULTS[key];
}

/** A finite number is clamped to [0, 1]; anything else disables tracing. */
export function parseSampleRate(text: string): number {
  const value = text.trim() === '' ? NaN : Number(text);
  return Number.isFinite(value) ? Math.min(1, Math.max(0, value)) : 0;
}

function readRuntimeOverride(): EnvSource | null {
  const value: unknown = (globalThis as { __RUNTIME_ENV__?: unknown }).__RUNTIME_ENV__;
  return typeof value === 'object' && value !== null ? (value as EnvSource) : null;
}

/** Resolves every setting: run-time override, then build-time value, then default. */
export function getEnvConfig(
  sources: EnvSources = { runtime: readRuntimeOverride(), buildTime: BUILD_TIME_ENV },
): EnvConfig {
  const order = [sources.runtime, sources.buildTime];
  const get = (key: EnvKey) => pick(key, order);
  const appStage = get('appStage');
  const config: EnvConfig = {
    apiUrl: get('apiUrl'),
    appUrl: get('appUrl'),
    appStage,
    isDev: appStage === 'development' || appStage === 'local',
    isProd: appStage === 'production',
    auth0Domain: get('auth0Domain'),
    auth0ClientId: get('auth0ClientId'),
    auth0Audience: get('auth0Audience'),
    apiVersion: get('apiVersion'),
    sentryDsn: get('sentryDsn'),
    sentryTracesSampleRate: parseSampleRate(get('sentryTracesSampleRate')),
    // Compared with addresses, where stray blanks or capitals would silently exclude every user.
    internalEmailDomain: get('internalEmailDomain').trim().toLowerCase(),
    desktopDownloadsManifestUrl: get('desktopDownloadsManifestUrl').trim(),
    htmlSandboxUrl: get('htmlSandboxUrl').trim(),
    citationRedirectHost: get('citationRedirectHost').trim().toLowerCase(),
  };
  if (!config.auth0ClientId || !config.auth0Audience) {
    console.warn('[ENV] The identity-provider client id is missing and must be set');
  }
  return Object.freeze(config);
}
