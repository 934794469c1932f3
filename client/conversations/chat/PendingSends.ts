import type { GatewayScheduler, TimerHandle } from '../realtime/gatewayEnvironment';

/**
 * How long a sent message may wait for the service's acceptance before it is shown as not sent.
 * Acceptance normally follows within a second; fifteen leave room for a slow link.
 */
export const SEND_ACCEPT_TIMEOUT_MS = 15_000;

/**
 * The user's messages sent but not yet accepted, by client message id. One is given up on (and
 * reported through `onNotSent`) when no acceptance comes in time or the connection drops while it
 * waits: the service may never have received it. Acceptance may still come later.
 */
export class PendingSends {
  private readonly waiting = new Map<string, TimerHandle>();

  constructor(
    private readonly scheduler: GatewayScheduler,
    private readonly onNotSent: (clientMessageId: string) => void,
  ) {}

  /** Starts (or restarts) waiting for the message's acceptance. */
  track(clientMessageId: string): void {
    this.clear(clientMessageId);
    this.waiting.set(
      clientMessageId,
      this.scheduler.setTimeout(() => this.giveUp(clientMessageId), SEND_ACCEPT_TIMEOUT_MS),
    );
  }

  has(clientMessageId: string): boolean {
    return this.waiting.has(clientMessageId);
  }

  /** The service has the message. True when it was waiting. */
  accept(clientMessageId: string): boolean {
    return this.clear(clientMessageId);
  }

  /** The connection dropped: whatever waits may be lost. */
  connectionLost(): void {
    for (const id of [...this.waiting.keys()]) this.giveUp(id);
  }

  /** The send failed outright. */
  fail(clientMessageId: string): void {
    if (this.waiting.has(clientMessageId)) this.giveUp(clientMessageId);
  }

  forget(clientMessageId: string): void {
    this.clear(clientMessageId);
  }

  dispose(): void {
    for (const timer of this.waiting.values()) this.scheduler.clearTimeout(timer);
    this.waiting.clear();
  }

  private clear(clientMessageId: string): boolean {
    const timer = this.waiting.get(clientMessageId);
    if (timer === undefined) return false;
    this.scheduler.clearTimeout(timer);
    this.waiting.delete(clientMessageId);
    return true;
  }

  private giveUp(clientMessageId: string): void {
    this.clear(clientMessageId);
    this.onNotSent(clientMessageId);
  }
}
