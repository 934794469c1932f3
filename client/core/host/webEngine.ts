import { getHostBridge, HOST_OP, invokeHost, type HostBridge } from './hostBridge';

/** The browser engine the desktop shell runs the client in. */
export interface WebEngine {
  name: string;
  version: string;
}

/**
 * The shell's engine and its version, for error reports: the user-agent text names a fixed engine
 * version, whatever the system has installed. Undefined in a browser, or when the host cannot say.
 */
export async function getWebEngine(
  host: HostBridge | undefined = getHostBridge(),
): Promise<WebEngine | undefined> {
  if (!host) return undefined;
  try {
    const answer = await invokeHost<Partial<WebEngine> | null>(HOST_OP.webEngine, undefined, host);
    if (typeof answer?.name === 'string' && typeof answer.version === 'string') {
      return { name: answer.name, version: answer.version };
    }
  } catch (error) {
    console.warn('[Host]', 'Web engine unknown:', error);
  }
  return undefined;
}
