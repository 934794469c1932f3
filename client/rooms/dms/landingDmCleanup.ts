import type { ExitMarkers } from '../exitMarkers';
import { NEW_DM_NAME } from '../roomRecords';

/**
 * How long an untouched landing DM may stay open before it is deleted: long enough to pick
 * people and write, short enough that abandoned drafts do not pile up on the service.
 */
export const LANDING_DM_IDLE_MS = 300_000;

export interface LandingDmCleanupEnvironment {
  deleteLandingDM: () => Promise<void>;
  exitMarkers: ExitMarkers;
  /** Whether the user is still at work: text in the message box or people selected. */
  isBusy: () => boolean;
  /** The landing DM's id as cached, for a deletion from another room. */
  cachedLandingDmId?: () => string | null | undefined;
  log?: (message: string, error: unknown) => void;
}

export interface LandingDmCleanup {
  /** The room now shown (null when none): the timer runs only in the landing DM. */
  roomShown(room: { id: string; name: string } | null): void;
  /** Typing or choosing recipients: the idle time starts again. */
  noteInput(): void;
  /** A message was sent in this DM. */
  messageSent(room: { name: string }): void;
  dispose(): void;
}

/**
 * Deletes the landing DM once the user has left it idle, and right after a message in a real DM
 * (the landing DM has served its purpose). Idle means no input for the whole period and nothing
 * typed or chosen: a user still writing or picking people never loses the draft room under them.
 */
export function createLandingDmCleanup(env: LandingDmCleanupEnvironment): LandingDmCleanup {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let landingId: string | null = null;

  const stop = () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
  };

  const remove = (roomId: string | null | undefined) => {
    // Marked first: the open screen's meta read fails once the room is gone, and a marked room
    // is not reported as lost access.
    if (roomId) env.exitMarkers.mark(roomId);
    env
      .deleteLandingDM()
      .catch((error: unknown) => env.log?.('Failed to delete landing DM:', error))
      .finally(() => {
        if (roomId) env.exitMarkers.unmark(roomId);
      });
  };

  const start = () => {
    stop();
    timer = setTimeout(() => {
      timer = undefined;
      if (env.isBusy()) {
        start();
        return;
      }
      remove(landingId);
    }, LANDING_DM_IDLE_MS);
  };

  return {
    roomShown(room) {
      const isLanding = room?.name === NEW_DM_NAME;
      if (isLanding && room.id === landingId && timer !== undefined) return;
      stop();
      landingId = isLanding ? room.id : null;
      if (isLanding) start();
    },
    noteInput() {
      if (landingId !== null) start();
    },
    messageSent(room) {
      if (room.name === NEW_DM_NAME) return;
      stop();
      remove(env.cachedLandingDmId?.());
    },
    dispose: stop,
  };
}
