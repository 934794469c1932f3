import type { GatewayScheduler, TimerHandle } from '../realtime/gatewayEnvironment';

/** How far an answer has come; stages only move forward. */
export const EResponseStage = {
  None: 0,
  Pending: 1,
  Thinking: 2,
  /** Defined for completeness; no event sets it. */
  Progress: 3,
  Chunk: 4,
  Complete: 5,
} as const;
export type EResponseStage = (typeof EResponseStage)[keyof typeof EResponseStage];

/** How long events of an answer the service cancelled are still ignored (late frames in flight). */
export const CANCELLED_MEMORY_MS = 30_000;

/**
 * The progress of the answers to one view's messages, by triggering message id: the stage each
 * has reached, the answers cancelled (whose events are ignored), and the answers in progress
 * (which offer Stop).
 */
export class ResponseProgress {
  private readonly stages = new Map<string, EResponseStage>();
  private readonly cancelled = new Map<string, TimerHandle | undefined>();
  private activeIds: ReadonlySet<string> = new Set();

  constructor(
    private readonly scheduler: GatewayScheduler,
    private readonly onActiveChange: () => void,
  ) {}

  stageOf(triggeringMessageId: string): EResponseStage {
    return this.stages.get(triggeringMessageId) ?? EResponseStage.None;
  }

  setStage(triggeringMessageId: string, stage: EResponseStage): void {
    this.stages.set(triggeringMessageId, stage);
  }

  forgetStage(triggeringMessageId: string): void {
    this.stages.delete(triggeringMessageId);
  }

  isCancelled(triggeringMessageId: string): boolean {
    return this.cancelled.has(triggeringMessageId);
  }

  /**
   * Ignores the answer's events from now on: for `forMs` when given (the service confirmed the
   * cancellation), else until `uncancel` or `reset` (the user pressed Stop).
   */
  cancel(triggeringMessageId: string, forMs?: number): void {
    const previous = this.cancelled.get(triggeringMessageId);
    if (previous !== undefined) this.scheduler.clearTimeout(previous);
    const timer =
      forMs === undefined
        ? undefined
        : this.scheduler.setTimeout(() => {
            if (this.cancelled.get(triggeringMessageId) === timer) {
              this.cancelled.delete(triggeringMessageId);
            }
          }, forMs);
    this.cancelled.set(triggeringMessageId, timer);
  }

  uncancel(triggeringMessageId: string): void {
    const timer = this.cancelled.get(triggeringMessageId);
    if (timer !== undefined) this.scheduler.clearTimeout(timer);
    this.cancelled.delete(triggeringMessageId);
  }

  /** Triggering ids whose answer is in progress; a new set after every change. */
  get active(): ReadonlySet<string> {
    return this.activeIds;
  }

  activate(triggeringMessageId: string): void {
    if (this.activeIds.has(triggeringMessageId)) return;
    this.activeIds = new Set(this.activeIds).add(triggeringMessageId);
    this.onActiveChange();
  }

  deactivate(triggeringMessageId: string): void {
    if (!this.activeIds.has(triggeringMessageId)) return;
    const next = new Set(this.activeIds);
    next.delete(triggeringMessageId);
    this.activeIds = next;
    this.onActiveChange();
  }

  /** Forgets every stage, cancellation and active answer. */
  reset(): void {
    this.stages.clear();
    for (const timer of this.cancelled.values()) {
      if (timer !== undefined) this.scheduler.clearTimeout(timer);
    }
    this.cancelled.clear();
    if (this.activeIds.size > 0) {
      this.activeIds = new Set();
      this.onActiveChange();
    }
  }

  dispose(): void {
    for (const timer of this.cancelled.values()) {
      if (timer !== undefined) this.scheduler.clearTimeout(timer);
    }
    this.cancelled.clear();
  }
}
