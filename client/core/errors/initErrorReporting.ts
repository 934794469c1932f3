import type { EnvConfig } from '../env/envConfig';

/**
 * Starts error and trace reporting for the deployment's DSN (an empty DSN disables it). Error
 * reporting is not part of this build yet, so nothing is sent anywhere.
 */
export function initErrorReporting(env: EnvConfig): void {
  void env;
}

/**
 * Registers the router with error reporting so navigations become traces. Nothing to register
 * with until error reporting exists.
 */
export function registerNavigationWithErrorReporting(): void {}
