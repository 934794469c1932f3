/**
 * Runs refreshes so that, per name, at most one is in flight and one more waits. Cancelling a
 * fetch for every event of a burst would mean the fetch never completes; dropping events that
 * arrive mid-flight would leave the data older than the event. Here a burst costs at most two
 * refreshes per name, and the last one always starts after the last event.
 */
export class RefreshCoalescer {
  private readonly running = new Map<string, Promise<void>>();
  private readonly queued = new Set<string>();

  /** Asks for a refresh; resolves once one that started after this call has finished. */
  request(name: string, refresh: () => Promise<unknown>): Promise<void> {
    const inFlight = this.running.get(name);
    if (inFlight) {
      this.queued.add(name);
      return inFlight;
    }
    const run = (async () => {
      do {
        this.queued.delete(name);
        try {
          await refresh();
        } catch {
          // A failed refresh shows on the screens that read the data; the next event tries again.
        }
      } while (this.queued.has(name));
      this.running.delete(name);
    })();
    this.running.set(name, run);
    return run;
  }

  /** Names with a refresh in flight (for tests and diagnostics). */
  busy(): string[] {
    return [...this.running.keys()];
  }
}
