import {
  browserStreamEnvironment,
  EVENT_SOURCE_CLOSED,
  type EventSourceLike,
  type StreamEnvironment,
  type TimerHandle,
} from './streamEnvironment';
import { ESSELegacyEventType, isSSEEnvelope, SSE_PROTOCOL_VERSION } from './streamProtocol';

export const ENotificationStreamStatus = {
  Stopped: 'stopped',
  Connecting: 'connecting',
  Connected: 'connected',
  WaitingForRetry: 'waiting_for_retry',
} as const;
export type ENotificationStreamStatus =
  (typeof ENotificationStreamStatus)[keyof typeof ENotificationStreamStatus];

/** First retry delay; each further attempt doubles it. */
export const STREAM_RETRY_BASE_MS = 1000;
/** Retries never wait longer than this (plus jitter). */
export const STREAM_RETRY_MAX_MS = 60_000;
/** Up to this much is added to every delay so windows dropped together come back apart. */
export const STREAM_RETRY_JITTER_MS = 1000;
/** A visible page whose stream was silent this long rebuilds it: heartbeats come far more often. */
export const STREAM_SILENCE_LIMIT_MS = 90_000;
/** From this many consecutive failures on, each retry is logged. */
const LOGGED_RETRY_FROM = 5;

/** Events the stream hands on; "connected" and "error" stay inside the engine. */
const FORWARDED_EVENTS: readonly string[] = [
  ESSELegacyEventType.HEARTBEAT,
  ESSELegacyEventType.NEW_NOTIFICATION,
  ESSELegacyEventType.CHANNEL_LAYOUT_CHANGED,
  ESSELegacyEventType.CHANNEL_LAST_MESSAGE_UPDATED,
  ESSELegacyEventType.LIVE_CHANNELS_CHANGED,
  ESSELegacyEventType.DMS_CHANGED,
  ESSELegacyEventType.RECONNECTED,
];

export type StreamEventHandler = (name: string, data: string) => void;

export function streamRetryDelay(attempt: number, random: () => number): number {
  return (
    Math.min(STREAM_RETRY_BASE_MS * 2 ** attempt, STREAM_RETRY_MAX_MS) +
    random() * STREAM_RETRY_JITTER_MS
  );
}

/**
 * The one notification stream of a signed-in user. Each connection has a number; callbacks of an
 * older connection never act, so a stream closed by a reconnect cannot touch the caches. A failed
 * ticket or stream retries with back-off for as long as the user is signed in.
 */
export class NotificationStream {
  private readonly env: StreamEnvironment;
  private readonly onEvent: StreamEventHandler;

  private userId: string | null = null;
  private stopped = true;
  private connecting = false;
  private connection = 0;
  private retryCount = 0;
  private retryTimer: TimerHandle | undefined;
  private source: EventSourceLike | null = null;
  private lastEventAt = 0;
  private status: ENotificationStreamStatus = ENotificationStreamStatus.Stopped;
  private readonly listeners = new Set<() => void>();
  private readonly unsubscribes: (() => void)[] = [];

  constructor(onEvent: StreamEventHandler, environment: Partial<StreamEnvironment> = {}) {
    this.onEvent = onEvent;
    this.env = { ...browserStreamEnvironment(), ...environment };
  }

  getStatus(): ENotificationStreamStatus {
    return this.status;
  }

  isConnected(): boolean {
    return this.status === ENotificationStreamStatus.Connected;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Runs the stream for this user; a different user stops the old stream first. */
  start(userId: string): void {
    if (!userId) return;
    if (!this.stopped && userId === this.userId) return;
    if (!this.stopped) this.stop();
    this.userId = userId;
    this.stopped = false;
    this.unsubscribes.push(
      this.env.visibility.subscribe(() => this.onVisibilityChange()),
      this.env.network.subscribe((online) => this.onNetworkChange(online)),
    );
    this.connect();
  }

  stop(): void {
    this.stopped = true;
    this.connecting = false;
    this.connection += 1;
    this.clearRetry();
    this.closeSource();
    for (const unsubscribe of this.unsubscribes.splice(0)) unsubscribe();
    this.setStatus(ENotificationStreamStatus.Stopped);
  }

  private connect(): void {
    if (!this.userId || this.stopped || this.connecting) return;
    this.closeSource();
    this.clearRetry();
    const connection = ++this.connection;
    this.connecting = true;
    this.setStatus(ENotificationStreamStatus.Connecting);
    this.env.fetchTicket().then(
      (ticket) => {
        if (connection !== this.connection || this.stopped) return;
        this.open(connection, ticket);
      },
      () => {
        if (connection !== this.connection || this.stopped) return;
        this.connecting = false;
        this.env.log.warn('SSE: failed to mint auth ticket, will retry');
        this.scheduleRetry();
      },
    );
  }

  private open(connection: number, ticket: string): void {
    const source = this.env.createEventSource(this.env.streamUrl(ticket));
    this.source = source;
    const current = () => connection === this.connection;
    source.addEventListener(ESSELegacyEventType.CONNECTED, (event) => {
      if (current()) this.onConnected(event.data);
    });
    source.addEventListener(ESSELegacyEventType.ERROR, () => {
      if (current()) this.onError();
    });
    for (const name of FORWARDED_EVENTS) {
      source.addEventListener(name, (event) => {
        if (!current()) return;
        this.lastEventAt = this.env.clock.now();
        this.onEvent(name, typeof event.data === 'string' ? event.data : '');
      });
    }
  }

  private onConnected(data: unknown): void {
    try {
      const parsed: unknown = typeof data === 'string' ? JSON.parse(data) : undefined;
      if (isSSEEnvelope(parsed) && parsed.v !== SSE_PROTOCOL_VERSION) {
        this.env.log.warn(
          `SSE protocol version mismatch: expected ${SSE_PROTOCOL_VERSION}, got ${parsed.v}`,
        );
      }
    } catch {
      // Whatever the data, "connected" means connected.
    }
    this.connecting = false;
    this.retryCount = 0;
    this.lastEventAt = this.env.clock.now();
    this.setStatus(ENotificationStreamStatus.Connected);
  }

  private onError(): void {
    this.connecting = false;
    this.closeSource();
    if (this.stopped) return;
    this.scheduleRetry();
  }

  private scheduleRetry(): void {
    const attempt = this.retryCount;
    const delay = streamRetryDelay(attempt, this.env.random);
    this.retryCount += 1;
    if (attempt >= LOGGED_RETRY_FROM) {
      this.env.log.info(
        `[SSE] Reconnection attempt ${attempt + 1} after ${Math.round(delay / 1000)}s delay`,
      );
    }
    this.clearRetry();
    this.setStatus(ENotificationStreamStatus.WaitingForRetry);
    this.retryTimer = this.env.clock.setTimeout(() => {
      this.retryTimer = undefined;
      this.connect();
    }, delay);
  }

  private onVisibilityChange(): void {
    if (this.stopped || !this.env.visibility.isVisible()) return;
    if (!this.source || this.source.readyState === EVENT_SOURCE_CLOSED) {
      if (this.connecting) return;
      this.retryCount = 0;
      this.connect();
      return;
    }
    if (this.env.clock.now() - this.lastEventAt > STREAM_SILENCE_LIMIT_MS) {
      this.restart();
    }
  }

  private onNetworkChange(online: boolean): void {
    if (this.stopped) return;
    if (online) {
      this.restart();
    } else if (this.status === ENotificationStreamStatus.Connected) {
      this.setStatus(ENotificationStreamStatus.WaitingForRetry);
    }
  }

  /** Drops whatever is open or pending and connects afresh with a clean retry count. */
  private restart(): void {
    this.closeSource();
    this.connecting = false;
    this.retryCount = 0;
    this.connect();
  }

  private closeSource(): void {
    this.source?.close();
    this.source = null;
  }

  private clearRetry(): void {
    if (this.retryTimer !== undefined) this.env.clock.clearTimeout(this.retryTimer);
    this.retryTimer = undefined;
  }

  private setStatus(status: ENotificationStreamStatus): void {
    if (status === this.status) return;
    this.status = status;
    for (const listener of this.listeners) listener();
  }
}
