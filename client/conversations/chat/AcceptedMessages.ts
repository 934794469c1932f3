import type { GatewayScheduler, TimerHandle } from '../realtime/gatewayEnvironment';

/** How long an acceptance is remembered, so repeats of it are recognised. */
export const ACCEPTED_MEMORY_MS = 30_000;
/** How often remembered acceptances are swept. */
export const ACCEPTED_SWEEP_MS = 10_000;

/**
 * The "message_accepted" events seen, by client message id. A repeat is recognised while the
 * first is remembered; a redirect, though, happens at most once per message for as long as this
 * lives, even when the service repeats itself after the memory is swept.
 */
export class AcceptedMessages {
  private readonly acceptedAt = new Map<string, number>();
  private readonly redirected = new Set<string>();
  private sweepTimer: TimerHandle | undefined;

  constructor(private readonly scheduler: GatewayScheduler) {}

  /** Sweeps every ten seconds until `stop`. */
  start(): void {
    this.sweepTimer ??= this.scheduler.setInterval(() => this.sweep(), ACCEPTED_SWEEP_MS);
  }

  /** True for the first acceptance of the message; repeats return false. */
  accept(originalMessageId: string): boolean {
    if (this.acceptedAt.has(originalMessageId)) return false;
    this.acceptedAt.set(originalMessageId, this.scheduler.now());
    return true;
  }

  /** True once per message: the caller may redirect. */
  claimRedirect(originalMessageId: string): boolean {
    if (this.redirected.has(originalMessageId)) return false;
    this.redirected.add(originalMessageId);
    return true;
  }

  stop(): void {
    if (this.sweepTimer !== undefined) this.scheduler.clearInterval(this.sweepTimer);
    this.sweepTimer = undefined;
  }

  private sweep(): void {
    const oldest = this.scheduler.now() - ACCEPTED_MEMORY_MS;
    for (const [id, at] of this.acceptedAt) {
      if (at < oldest) this.acceptedAt.delete(id);
    }
  }
}
