import { writesSettled } from '../stores/pendingWrites';
import {
  getHostBridge,
  HOST_EVENT,
  HOST_OP,
  invokeHost,
  onHostEvent,
  type HostBridge,
} from './hostBridge';

const LOG_PREFIX = '[Host]';

/**
 * Answers the shell's "before-quit": once every write under way has reached storage (a token
 * being sealed, the account being saved after a sign-in), tells the shell it may close the
 * window. The shell waits for this answer, within its own limit. The returned function stops
 * listening.
 */
export function installQuitHandshake({
  host = getHostBridge(),
  settle = writesSettled,
}: { host?: HostBridge; settle?: () => Promise<void> } = {}): () => void {
  return onHostEvent(
    HOST_EVENT.beforeQuit,
    (payload) => {
      const id = (payload as { id?: unknown } | null)?.id;
      if (typeof id !== 'number') return;
      void settle()
        .catch((error: unknown) =>
          console.warn(LOG_PREFIX, 'A write failed before quitting:', error),
        )
        .then(() => invokeHost(HOST_OP.readyToQuit, { id }, host))
        .catch((error: unknown) =>
          console.warn(LOG_PREFIX, 'Could not tell the shell to go on quitting:', error),
        );
    },
    host,
  );
}
