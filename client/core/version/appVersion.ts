import { APP_VERSION } from '../env/appManifest';

/**
 * The running build's version. The host will answer this over its bridge; until it does, and
 * whenever it cannot, the version the client was built with is the honest answer.
 */
export async function getAppVersion(): Promise<string | undefined> {
  return APP_VERSION;
}
