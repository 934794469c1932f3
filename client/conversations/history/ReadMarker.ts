import type { RetryScheduler } from './fetchWithRetries';

/** How long the newest message must stay the newest shown before it counts as read. */
export const READ_MARKER_DELAY_MS = 1000;

/** The greeting drawn in an empty room; never a message of the service's. */
export const PLACEHOLDER_MESSAGE_ID = '1';

export interface ReadMarkerEnvironment {
  scheduler: RetryScheduler;
  /** Sends the marker (the room's or the thread's read operation). */
  markRead(messageId: string): Promise<void>;
  /** The last-read id the service is known to hold (room list, replies overview), if any. */
  knownLastReadId?(): string | null | undefined;
  log: Pick<Console, 'warn'>;
}

export interface ShownRecord {
  id: string;
  isEphemeral?: boolean;
}

function later(a: string | null | undefined, b: string | null | undefined): string | undefined {
  if (!a) return b ?? undefined;
  if (!b) return a;
  return a > b ? a : b;
}

/**
 * Marks a view read one second after its newest shown record last changed. The marker only ever
 * moves forward: an id at or below the last-read id already known (or sent) is never sent, so a
 * late or out-of-order update cannot make read messages unread again.
 */
export class ReadMarker {
  private timer: unknown;
  private sent: string | undefined;

  constructor(private readonly env: ReadMarkerEnvironment) {}

  /** Called whenever the newest shown record, or the loading state, changes. */
  update(last: ShownRecord | undefined, isLoading: boolean): void {
    this.cancel();
    if (isLoading || !last) return;
    if (last.isEphemeral || last.id === PLACEHOLDER_MESSAGE_ID) return;
    const id = last.id;
    this.timer = this.env.scheduler.setTimeout(() => {
      this.timer = undefined;
      this.send(id);
    }, READ_MARKER_DELAY_MS);
  }

  /** Drops a marker still waiting (the view closed); a later `update` waits anew. */
  pause(): void {
    this.cancel();
  }

  private cancel(): void {
    if (this.timer === undefined) return;
    this.env.scheduler.clearTimeout(this.timer);
    this.timer = undefined;
  }

  private send(id: string): void {
    const known = later(this.env.knownLastReadId?.(), this.sent);
    if (known !== undefined && id <= known) return;
    const previous = this.sent;
    this.sent = id;
    this.env.markRead(id).catch((error: unknown) => {
      // The service still holds the older marker: a later update may send this one again.
      if (this.sent === id) this.sent = previous;
      this.env.log.warn('[ReadMarker] Marking messages read failed:', error);
    });
  }
}
