import type { EnvConfig } from '../env/envConfig';
import { navigationIntegration, type NavigableRouter } from './navigationIntegration';
import { initSentry } from './sentry';

/** Start-up: error and trace reporting for the deployment's DSN (an empty DSN disables it). */
export function initErrorReporting(env: EnvConfig): void {
  initSentry(env);
}

/** Registers the router with error reporting so navigations become traces. */
export function registerNavigationWithErrorReporting(router: NavigableRouter): () => void {
  return navigationIntegration.register(router);
}
