import { ENV } from '../env/env';
import type { EnvConfig } from '../env/envConfig';
import { getWebEngine } from '../host/webEngine';
import { getAppVersion } from '../version/appVersion';
import { isReportingConfigured } from './reportingSettings';
import type * as SentrySdkModule from './sentrySdk';

type SentrySdk = typeof SentrySdkModule;

const LOG_PREFIX = '[ErrorReporting]';

let started = false;
let enabled = false;
let sdk: SentrySdk | undefined;
// Errors raised while the SDK chunk is still on its way are reported once it has started.
let waiting: ((loaded: SentrySdk) => void)[] = [];

/** Whether a DSN is configured (and so whether anything is ever sent). */
export function isSentryEnabled(env: Pick<EnvConfig, 'sentryDsn'> = ENV): boolean {
  return isReportingConfigured(env);
}

/**
 * Starts error and trace reporting once; later calls do nothing. Without a DSN nothing is loaded
 * or sent and the client runs as usual.
 */
export function initSentry(env: EnvConfig = ENV): void {
  if (started) return;
  started = true;
  enabled = isReportingConfigured(env);
  if (!enabled) return;
  Promise.all([
    import('./sentrySdk'),
    getAppVersion().catch(() => undefined),
    getWebEngine().catch(() => undefined),
  ])
    .then(([loaded, version, engine]) => {
      loaded.startSdk(env, version, engine);
      sdk = loaded;
      const queued = waiting;
      waiting = [];
      queued.forEach((run) => run(loaded));
    })
    .catch((error: unknown) => {
      waiting = [];
      console.warn(LOG_PREFIX, 'Error reporting could not start:', error);
    });
}

/** Runs `run` with the started SDK: now, later once it has loaded, or never without a DSN. */
export function withSdk(run: (loaded: SentrySdk) => void): void {
  if (!enabled) return;
  if (sdk) run(sdk);
  else waiting.push(run);
}

export function captureException(error: unknown, componentStack?: string): void {
  withSdk((loaded) => loaded.captureException(error, componentStack));
}

/** Tests only. */
export function resetSentryForTests(): void {
  started = false;
  enabled = false;
  sdk = undefined;
  waiting = [];
}

// Reporting starts as soon as this module is first loaded, before anything is drawn.
initSentry();
