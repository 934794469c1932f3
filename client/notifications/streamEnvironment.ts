import { apiBaseUrl, versionedPath } from '../core/api';
import { browserNetworkState, isNetworkOnline } from '../core/query/networkState';
import { issueSSETicket } from './notificationsApi';

export type TimerHandle = unknown;

/** Clock and timers; the defaults read the globals at call time so fake timers apply. */
export interface StreamClock {
  now(): number;
  setTimeout(callback: () => void, ms: number): TimerHandle;
  clearTimeout(handle: TimerHandle): void;
}

/** The part of an EventSource the stream uses; readyState 0 connecting, 1 open, 2 closed. */
export interface EventSourceLike {
  readonly readyState: number;
  addEventListener(type: string, listener: (event: { data?: unknown }) => void): void;
  close(): void;
}

export const EVENT_SOURCE_CLOSED = 2;

export interface StreamVisibility {
  isVisible(): boolean;
  subscribe(listener: () => void): () => void;
}

export interface StreamNetwork {
  /** Calls back with true when the device comes online, false when it goes offline. */
  subscribe(listener: (online: boolean) => void): () => void;
}

export interface StreamEnvironment {
  clock: StreamClock;
  createEventSource(url: string): EventSourceLike;
  fetchTicket(): Promise<string>;
  streamUrl(ticket: string): string;
  visibility: StreamVisibility;
  network: StreamNetwork;
  random(): number;
  log: Pick<Console, 'error' | 'warn' | 'info'>;
}

/** The stream's address: the ticket is its only credential. */
export function notificationStreamUrl(ticket: string): string {
  return `${apiBaseUrl()}${versionedPath('/api/notifications/stream')}?ticket=${encodeURIComponent(ticket)}`;
}

export function browserStreamEnvironment(): StreamEnvironment {
  const doc = (globalThis as { document?: Document }).document;
  const network = browserNetworkState();
  return {
    clock: {
      now: () => Date.now(),
      setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
      clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
    },
    createEventSource: (url) => new EventSource(url),
    fetchTicket: issueSSETicket,
    streamUrl: notificationStreamUrl,
    visibility: {
      isVisible: () => !doc || doc.visibilityState !== 'hidden',
      subscribe(listener) {
        doc?.addEventListener('visibilitychange', listener);
        return () => doc?.removeEventListener('visibilitychange', listener);
      },
    },
    network: {
      subscribe: (listener) => network.subscribe((state) => listener(isNetworkOnline(state))),
    },
    random: Math.random,
    log: console,
  };
}
