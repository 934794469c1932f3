/** What a caller asks of the window's quick search box: open, scoped to a conversation or not. */
export interface QuickSearchRequest {
  roomId: string | null;
}

type Listener = (request: QuickSearchRequest) => void;

/**
 * The way to the window's one quick search box from places that do not own it (a room's menu).
 * Plain TypeScript so that it can be tested and used without React.
 */
export function createQuickSearchRequests() {
  const listeners = new Set<Listener>();
  return {
    /** False when no box is listening (it lives in the signed-in area only). */
    open(roomId: string | null): boolean {
      if (listeners.size === 0) return false;
      listeners.forEach((listener) => listener({ roomId }));
      return true;
    },
    listen(listener: Listener): () => void {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
  };
}

export const quickSearchRequests = createQuickSearchRequests();
