export interface QueuedCommand {
  name: string;
  streamKey: string;
  args: Record<string, unknown>;
}

/** Commands waiting for an open socket, oldest first; when full the oldest gives way. */
export class CommandQueue {
  private items: QueuedCommand[] = [];

  constructor(
    private readonly capacity: number,
    private readonly onEvict: (evicted: QueuedCommand) => void,
  ) {}

  get size(): number {
    return this.items.length;
  }

  push(command: QueuedCommand): void {
    if (this.items.length >= this.capacity) {
      const evicted = this.items.shift();
      if (evicted) this.onEvict(evicted);
    }
    this.items.push(command);
  }

  /** The oldest command, taken out of the queue. */
  shift(): QueuedCommand | undefined {
    return this.items.shift();
  }
}
