/**
 * How long a room stays marked after the user deleted or left it. Meta reads of the room that
 * were already on their way fail with 403/404 in that window; the mark keeps them from being
 * shown as an "Access denied" surprise.
 */
export const EXIT_MARK_MS = 5000;

export interface ExitMarkers {
  mark(roomId: string): void;
  /** Unmarks the room once `delayMs` has passed. */
  unmark(roomId: string, delayMs?: number): void;
  has(roomId: string): boolean;
}

/**
 * The rooms the user is deleting or leaving, held in memory only. Marks are counted, so the
 * delayed unmark of a first attempt never clears the mark of a second one still running.
 */
export function createExitMarkers(): ExitMarkers {
  const marked = new Map<string, number>();
  const release = (roomId: string) => {
    const count = (marked.get(roomId) ?? 0) - 1;
    if (count > 0) marked.set(roomId, count);
    else marked.delete(roomId);
  };
  return {
    mark: (roomId) => void marked.set(roomId, (marked.get(roomId) ?? 0) + 1),
    unmark(roomId, delayMs = EXIT_MARK_MS) {
      setTimeout(() => release(roomId), delayMs);
    },
    has: (roomId) => marked.has(roomId),
  };
}

/** The window's markers. */
export const exitMarkers = createExitMarkers();

/** Whether the user just left the room. Deleting and leaving share one set of marks. */
export function isRoomUserExited(roomId: string): boolean {
  return exitMarkers.has(roomId);
}

/** Whether the user just deleted the room. */
export function isRoomUserDeleted(roomId: string): boolean {
  return exitMarkers.has(roomId);
}
