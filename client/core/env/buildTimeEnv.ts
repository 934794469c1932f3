import type { EnvKey, EnvSource } from './envConfig';

/**
 * Settings fixed at build time through `VITE_NIMBREL_<KEY>` variables (the key in upper snake
 * case, e.g. VITE_NIMBREL_API_URL). Vite replaces each reference with its text or undefined.
 */
export const BUILD_TIME_ENV: EnvSource = {
  apiUrl: import.meta.env.VITE_NIMBREL_API_URL,
  appUrl: import.meta.env.VITE_NIMBREL_APP_URL,
  appStage: import.meta.env.VITE_NIMBREL_APP_STAGE,
  auth0Domain: import.meta.env.VITE_NIMBREL_AUTH0_DOMAIN,
  auth0ClientId: import.meta.env.VITE_NIMBREL_AUTH0_CLIENT_ID,
  auth0Audience: import.meta.env.VITE_NIMBREL_AUTH0_AUDIENCE,
  apiVersion: import.meta.env.VITE_NIMBREL_API_VERSION,
  sentryDsn: import.meta.env.VITE_NIMBREL_SENTRY_DSN,
  sentryTracesSampleRate: import.meta.env.VITE_NIMBREL_SENTRY_TRACES_SAMPLE_RATE,
  internalEmailDomain: import.meta.env.VITE_NIMBREL_INTERNAL_EMAIL_DOMAIN,
  desktopDownloadsManifestUrl: import.meta.env.VITE_NIMBREL_DESKTOP_DOWNLOADS_MANIFEST_URL,
  htmlSandboxUrl: import.meta.env.VITE_NIMBREL_HTML_SANDBOX_URL,
  citationRedirectHost: import.meta.env.VITE_NIMBREL_CITATION_REDIRECT_HOST,
} satisfies Record<EnvKey, string | undefined>;
