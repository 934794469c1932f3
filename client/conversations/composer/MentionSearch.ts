import type { GatewayScheduler, TimerHandle } from '../realtime/gatewayEnvironment';
import type { MentionCandidate } from './mentionCandidates';

/** Typing pauses this long before a search goes out, so a word typed fast costs one request. */
export const MENTION_SEARCH_DELAY_MS = 300;

export type MentionSearchStatus = 'idle' | 'loading' | 'ready' | 'error';

export interface MentionSearchState {
  status: MentionSearchStatus;
  /** The keyword the results belong to. */
  keyword: string | null;
  results: readonly MentionCandidate[];
}

export type MentionSearchFn = (keyword: string, signal: AbortSignal) => Promise<MentionCandidate[]>;

const IDLE: MentionSearchState = { status: 'idle', keyword: null, results: [] };

/**
 * Searches people for the keyword after typing pauses. Only the latest keyword's answer is
 * shown: an older request still running is aborted and its answer ignored.
 */
export class MentionSearch {
  private state: MentionSearchState = IDLE;
  private timer: TimerHandle | null = null;
  private inFlight: AbortController | null = null;
  private readonly listeners = new Set<() => void>();

  constructor(
    private readonly search: MentionSearchFn,
    private readonly scheduler: Pick<GatewayScheduler, 'setTimeout' | 'clearTimeout'>,
  ) {}

  getState = (): MentionSearchState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** The keyword changed (null: no people keyword any more). */
  setKeyword(keyword: string | null): void {
    if (keyword === this.state.keyword && this.state.status !== 'idle') return;
    this.cancel();
    if (keyword === null) {
      this.emit(IDLE);
      return;
    }
    // Earlier results stay visible while the next search waits; they are replaced when it ends.
    this.emit({ status: 'loading', keyword, results: this.state.results });
    this.timer = this.scheduler.setTimeout(() => {
      this.timer = null;
      void this.run(keyword);
    }, MENTION_SEARCH_DELAY_MS);
  }

  dispose(): void {
    this.cancel();
    this.listeners.clear();
  }

  private async run(keyword: string): Promise<void> {
    const controller = new AbortController();
    this.inFlight = controller;
    try {
      const results = await this.search(keyword, controller.signal);
      if (this.inFlight !== controller) return;
      this.emit({ status: 'ready', keyword, results });
    } catch {
      if (this.inFlight !== controller) return;
      this.emit({ status: 'error', keyword, results: [] });
    } finally {
      if (this.inFlight === controller) this.inFlight = null;
    }
  }

  private cancel(): void {
    if (this.timer !== null) {
      this.scheduler.clearTimeout(this.timer);
      this.timer = null;
    }
    this.inFlight?.abort();
    this.inFlight = null;
  }

  private emit(state: MentionSearchState): void {
    this.state = state;
    for (const listener of this.listeners) listener();
  }
}
