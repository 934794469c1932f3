import { browserNetworkState, isNetworkOnline } from '../../core/query/networkState';
import { getRealtimeTicket, getWebSocketUrl } from './realtimeTicket';
import type { WebSocketFactory } from './webSocketLike';

export type TimerHandle = unknown;

/** Clock and timers; the defaults read the globals at call time so fake timers apply. */
export interface GatewayScheduler {
  now(): number;
  setTimeout(callback: () => void, ms: number): TimerHandle;
  clearTimeout(handle: TimerHandle): void;
  setInterval(callback: () => void, ms: number): TimerHandle;
  clearInterval(handle: TimerHandle): void;
}

export interface VisibilitySource {
  isVisible(): boolean;
  /** Calls back on every visibility change. */
  subscribe(listener: () => void): () => void;
}

export interface OnlineSource {
  /** Calls back when the network comes back; going offline is not reported. */
  subscribe(onOnline: () => void): () => void;
}

export interface GatewayEnvironment {
  scheduler: GatewayScheduler;
  createSocket: WebSocketFactory;
  fetchTicket(workspaceId: string): Promise<{ ticket: string }>;
  socketUrl(ticket: string): string;
  visibility: VisibilitySource;
  network: OnlineSource;
  random(): number;
  log: Pick<Console, 'error' | 'warn' | 'info'>;
  /** Observer of every scheduled reconnect (diagnostics and tests). */
  onReconnectScheduled?(delayMs: number, attempt: number): void;
}

export const globalScheduler: GatewayScheduler = {
  now: () => Date.now(),
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
  setInterval: (callback, ms) => globalThis.setInterval(callback, ms),
  clearInterval: (handle) => globalThis.clearInterval(handle as ReturnType<typeof setInterval>),
};

export function documentVisibility(): VisibilitySource {
  const doc = (globalThis as { document?: Document }).document;
  return {
    isVisible: () => !doc || doc.visibilityState !== 'hidden',
    subscribe(listener) {
      doc?.addEventListener('visibilitychange', listener);
      return () => doc?.removeEventListener('visibilitychange', listener);
    },
  };
}

export function browserOnline(): OnlineSource {
  const source = browserNetworkState();
  return {
    subscribe(onOnline) {
      return source.subscribe((state) => {
        if (isNetworkOnline(state)) onOnline();
      });
    },
  };
}

export function browserGatewayEnvironment(): GatewayEnvironment {
  return {
    scheduler: globalScheduler,
    createSocket: (url) => new WebSocket(url),
    fetchTicket: getRealtimeTicket,
    socketUrl: getWebSocketUrl,
    visibility: documentVisibility(),
    network: browserOnline(),
    random: Math.random,
    log: console,
  };
}
