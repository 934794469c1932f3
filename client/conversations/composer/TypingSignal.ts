import type { GatewayScheduler, TimerHandle } from '../realtime/gatewayEnvironment';

/** Others see "typing" until this long after the last change. */
export const TYPING_IDLE_MS = 3000;

export interface TypingHandlers {
  onTypingStarted(): void;
  onTypingStopped(): void;
}

/** Turns text changes into typing-started and typing-stopped signals. */
export class TypingSignal {
  private typing = false;
  private timer: TimerHandle | null = null;

  constructor(
    private readonly scheduler: Pick<GatewayScheduler, 'setTimeout' | 'clearTimeout'>,
    private readonly handlers: TypingHandlers,
  ) {}

  get isTyping(): boolean {
    return this.typing;
  }

  /** Call on every change of the text. */
  textChanged(text: string): void {
    if (text === '') {
      this.stop();
      return;
    }
    if (!this.typing) {
      this.typing = true;
      this.handlers.onTypingStarted();
    }
    this.clearTimer();
    this.timer = this.scheduler.setTimeout(() => {
      this.timer = null;
      this.stop();
    }, TYPING_IDLE_MS);
  }

  /** Ends the signal now (empty text, a send, the view going away). */
  stop(): void {
    this.clearTimer();
    if (!this.typing) return;
    this.typing = false;
    this.handlers.onTypingStopped();
  }

  private clearTimer(): void {
    if (this.timer === null) return;
    this.scheduler.clearTimeout(this.timer);
    this.timer = null;
  }
}
