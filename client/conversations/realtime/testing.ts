import { vi } from 'vitest';
import type { GatewayEnvironment } from './gatewayEnvironment';
import { RealtimeGateway, type RealtimeGatewayOptions } from './RealtimeGateway';
import { SocketState, type WebSocketLike } from './webSocketLike';

export interface SentFrame {
  type: string;
  payload: Record<string, unknown>;
}

/** A socket that records what is sent and lets a test play the server's side. */
export class FakeSocket implements WebSocketLike {
  readyState: number = SocketState.Connecting;
  readonly frames: SentFrame[] = [];
  closeCalls: { code?: number; reason?: string }[] = [];
  /** Set when a frame is sent while the socket is not open: a fault on its own. */
  sentWhileNotOpen = false;
  onopen: ((event: Event) => void) | null = null;
  onmessage: ((event: MessageEvent) => void) | null = null;
  onclose: ((event: CloseEvent) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;

  constructor(readonly url: string) {}

  send(data: string): void {
    if (this.readyState !== SocketState.Open) this.sentWhileNotOpen = true;
    const parsed = JSON.parse(data) as SentFrame;
    this.frames.push({ type: parsed.type, payload: parsed.payload });
  }

  close(code?: number, reason?: string): void {
    this.closeCalls.push({ code, reason });
    this.readyState = SocketState.Closed;
  }

  // ---- the server's side ----

  open(): void {
    this.readyState = SocketState.Open;
    this.onopen?.(new Event('open'));
  }

  receive(frame: unknown): void {
    const data = typeof frame === 'string' ? frame : JSON.stringify(frame);
    this.onmessage?.({ data } as MessageEvent);
  }

  /** The connection is lost without a close from the client. */
  drop(): void {
    this.readyState = SocketState.Closed;
    this.onclose?.({ code: 1006 } as CloseEvent);
  }

  sent(type: string): Record<string, unknown>[] {
    return this.frames.filter((f) => f.type === type).map((f) => f.payload);
  }

  lastPing(): boolean {
    return this.frames.at(-1)?.type === 'ping';
  }
}

export interface PendingTicket {
  workspaceId: string;
  resolve(ticket?: string): void;
  reject(error: Error): void;
}

/**
 * A gateway wired to fake sockets, a hand-answered ticket endpoint, and hand-fired visibility and
 * online signals. Use with `vi.useFakeTimers()`: the gateway's timers are the global ones.
 */
export function createGatewayHarness(
  options: RealtimeGatewayOptions & { environment?: Partial<GatewayEnvironment> } = {},
) {
  const sockets: FakeSocket[] = [];
  const tickets: PendingTicket[] = [];
  const visibilityListeners = new Set<() => void>();
  const onlineListeners = new Set<() => void>();
  let visible = true;
  let ticketCounter = 0;
  const log = { error: vi.fn(), warn: vi.fn(), info: vi.fn() };

  const gateway = new RealtimeGateway({
    workspaceId: 'ws-1',
    ...options,
    environment: {
      createSocket: (url) => {
        const socket = new FakeSocket(url);
        sockets.push(socket);
        return socket;
      },
      fetchTicket: (workspaceId) =>
        new Promise((resolve, reject) => {
          tickets.push({
            workspaceId,
            resolve: (ticket = `t${++ticketCounter}`) => resolve({ ticket }),
            reject,
          });
        }),
      socketUrl: (ticket) => `ws://gateway/?ticket=${ticket}`,
      visibility: {
        isVisible: () => visible,
        subscribe(listener) {
          visibilityListeners.add(listener);
          return () => visibilityListeners.delete(listener);
        },
      },
      network: {
        subscribe(listener) {
          onlineListeners.add(listener);
          return () => onlineListeners.delete(listener);
        },
      },
      random: () => 0.5,
      log,
      ...options.environment,
    },
  });

  const statuses: string[] = [];
  gateway.subscribeState(() => {
    if (statuses.at(-1) !== gateway.connectionStatus) statuses.push(gateway.connectionStatus);
  });

  return {
    gateway,
    sockets,
    tickets,
    statuses,
    log,
    socket: () => sockets.at(-1),
    setVisible(value: boolean) {
      visible = value;
      for (const listener of [...visibilityListeners]) listener();
    },
    goOnline() {
      for (const listener of [...onlineListeners]) listener();
    },
    /** Answers the oldest unanswered ticket request and lets the gateway act on it. */
    async answerTicket(error?: Error) {
      const pending = tickets.shift();
      if (!pending) throw new Error('no ticket request pending');
      if (error) pending.reject(error);
      else pending.resolve();
      await vi.advanceTimersByTimeAsync(0);
      return pending;
    },
    /** Ticket answered and socket opened: a connected gateway. */
    async connectNow() {
      await this.answerTicket();
      const socket = sockets.at(-1);
      if (!socket) throw new Error('no socket was created');
      socket.open();
      return socket;
    },
  };
}
