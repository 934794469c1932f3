import type { GatewayScheduler, TimerHandle } from '../realtime/gatewayEnvironment';

/** A typing signal counts for this long unless renewed. */
export const TYPING_ENTRY_MS = 5000;

export interface TypingEntry {
  userId: string;
  userName: string;
  timestamp?: string;
  roomId: string;
  /** "" (or absent) at room level. */
  threadRootId: string;
}

/** Who is typing where, each entry expiring five seconds after its last signal. */
export class TypingTable {
  private readonly entries = new Map<string, { entry: TypingEntry; timer: TimerHandle }>();
  private viewCache = new Map<string, TypingEntry[]>();

  constructor(
    private readonly scheduler: GatewayScheduler,
    private readonly onChange: () => void,
  ) {}

  start(entry: TypingEntry): void {
    const previous = this.entries.get(entry.userId);
    if (previous) this.scheduler.clearTimeout(previous.timer);
    const timer = this.scheduler.setTimeout(() => this.stop(entry.userId), TYPING_ENTRY_MS);
    this.entries.set(entry.userId, { entry, timer });
    this.changed();
  }

  stop(userId: string): void {
    const previous = this.entries.get(userId);
    if (!previous) return;
    this.scheduler.clearTimeout(previous.timer);
    this.entries.delete(userId);
    this.changed();
  }

  /** The entries of one view; the same array until the table changes. */
  forView(roomId: string, threadRootId: string | null | undefined): readonly TypingEntry[] {
    const thread = threadRootId ?? '';
    const name = `${roomId}\u0000${thread}`;
    let list = this.viewCache.get(name);
    if (!list) {
      list = [...this.entries.values()]
        .map(({ entry }) => entry)
        .filter((entry) => entry.roomId === roomId && (entry.threadRootId ?? '') === thread);
      this.viewCache.set(name, list);
    }
    return list;
  }

  dispose(): void {
    for (const { timer } of this.entries.values()) this.scheduler.clearTimeout(timer);
    this.entries.clear();
  }

  private changed(): void {
    this.viewCache = new Map();
    this.onChange();
  }
}
