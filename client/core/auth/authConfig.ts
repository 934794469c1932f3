import { resolveApiUrl } from '../api/apiPaths';
import { ENV } from '../env/env';

/** Scopes of every sign-in and silent token request; offline_access brings the refresh token. */
export const AUTH0_SCOPES = 'openid profile email offline_access';

export const GOOGLE_CONNECTION = 'google-oauth2';
export const APPLE_CONNECTION = 'apple';
export const EMAIL_CONNECTION = 'Username-Password-Authentication';

const TERMS_PATH = '/assets/files/Nimbrel-Terms-2026-01-23.pdf';

// Deployment settings that only sign-in reads. They can be overridden like the rest of `ENV`,
// through the page's run-time override object.
const AUTH_SETTING_DEFAULTS = {
  /** The tenant domain accounts were stored under before the current one; empty for none. */
  auth0PreviousDomain: '',
  privacyPolicyUrl: 'https://nimbrel.com/privacy',
} as const;

type AuthSetting = keyof typeof AUTH_SETTING_DEFAULTS;

export function authSetting(name: AuthSetting): string {
  const override = (globalThis as { __RUNTIME_ENV__?: Record<string, unknown> }).__RUNTIME_ENV__;
  const value = override?.[name];
  return typeof value === 'string' ? value : AUTH_SETTING_DEFAULTS[name];
}

/**
 * The issuer address of a tenant domain: the domain with the secure web scheme and a closing "/".
 * A domain that already names its scheme (the local stand-in speaks plain http) keeps it.
 */
export function issuerAddress(domain: string): string {
  const bare = domain.trim().replace(/\/+$/, '');
  if (!bare) return '';
  return /^https?:\/\//i.test(bare) ? `${bare}/` : `https://${bare}/`;
}

/**
 * The page's own origin. Spelled out from its parts because `location.origin` reads "null" for
 * the desktop shell's custom scheme in some engines.
 */
export function pageOrigin(scope: { location?: Location } = globalThis): string {
  const location = scope.location;
  if (!location) return '';
  if (location.origin && location.origin !== 'null') return location.origin;
  return `${location.protocol}//${location.host}`;
}

/** Where the identity provider sends the browser back after sign-in and sign-out: the app's root. */
export function authRedirectUri(): string {
  return `${pageOrigin()}/`;
}

export function termsUrl(): string {
  return resolveApiUrl(TERMS_PATH) ?? TERMS_PATH;
}

export function currentAuth0Domain(): string {
  return ENV.auth0Domain;
}
