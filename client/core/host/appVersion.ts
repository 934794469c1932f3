import { APP_VERSION } from '../env/appManifest';
import { getHostBridge, HOST_OP, invokeHost, type HostBridge } from './hostBridge';

/** The application's version: the host's when it answers with one, else the client's manifest. */
export async function getAppVersion(
  host: HostBridge | undefined = getHostBridge(),
): Promise<string> {
  if (!host) return APP_VERSION;
  try {
    const version = await invokeHost<unknown>(HOST_OP.appVersion, undefined, host);
    if (typeof version === 'string' && version.trim() !== '') return version.trim();
  } catch (error) {
    console.warn('[Host]', 'Application version unavailable, using the manifest version:', error);
  }
  return APP_VERSION;
}
