import fc from 'fast-check';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FetchError } from '../../core/api/FetchError';
import { SocketState } from './webSocketLike';
import { createGatewayHarness, type FakeSocket } from './testing';

// Random schedules of faults and screen activity against one gateway, checking the promises it
// makes whatever happens: commands are neither reordered nor lost (beyond the queue's 100),
// one "subscribe" per key per socket, stale sockets have no effect, and the back-off stays in
// bounds and restarts after every successful open.

const KEYS = ['channel:a::chat', 'channel:b::chat', 'share:c::content'];

type Action =
  | { kind: 'subscribe' | 'unsubscribe'; key: number }
  | { kind: 'command'; count: number }
  | { kind: 'ticketOk' | 'ticketFail' | 'open' | 'drop' | 'pong' | 'event' }
  | { kind: 'stale'; index: number; what: 'open' | 'close' | 'message' }
  | { kind: 'advance'; ms: number }
  | { kind: 'workspace'; id: string | null }
  | { kind: 'hide' | 'show' | 'online' };

const action: fc.Arbitrary<Action> = fc.oneof(
  {
    weight: 3,
    arbitrary: fc.record({
      kind: fc.constantFrom('subscribe' as const, 'unsubscribe' as const),
      key: fc.nat(KEYS.length - 1),
    }),
  },
  {
    weight: 4,
    arbitrary: fc.record({
      kind: fc.constant('command' as const),
      count: fc.oneof({ weight: 9, arbitrary: fc.constant(1) }, fc.integer({ min: 2, max: 60 })),
    }),
  },
  {
    weight: 3,
    arbitrary: fc.constantFrom(
      ...(['ticketOk', 'open', 'pong'] as const).map((kind) => ({ kind })),
    ),
  },
  {
    weight: 2,
    arbitrary: fc.constantFrom(
      ...(['ticketFail', 'drop', 'event'] as const).map((kind) => ({ kind })),
    ),
  },
  {
    weight: 1,
    arbitrary: fc.record({
      kind: fc.constant('stale' as const),
      index: fc.nat(20),
      what: fc.constantFrom('open' as const, 'close' as const, 'message' as const),
    }),
  },
  {
    weight: 3,
    arbitrary: fc.record({
      kind: fc.constant('advance' as const),
      ms: fc.oneof(fc.integer({ min: 0, max: 4000 }), fc.integer({ min: 0, max: 70_000 })),
    }),
  },
  {
    weight: 1,
    arbitrary: fc.record({
      kind: fc.constant('workspace' as const),
      id: fc.constantFrom('ws-1', 'ws-2', null),
    }),
  },
  {
    weight: 1,
    arbitrary: fc.constantFrom(...(['hide', 'show', 'online'] as const).map((kind) => ({ kind }))),
  },
);

function seeded(seed: number): () => number {
  let state = (seed % 2147483646) + 1;
  return () => {
    state = (state * 16807) % 2147483647;
    return (state - 1) / 2147483646;
  };
}

function pingsAwaitingPong(socket: FakeSocket, pongs: number): boolean {
  return socket.sent('ping').length > pongs;
}

async function runSchedule(actions: Action[], seed: number, heartbeatInterval: number) {
  vi.useFakeTimers();
  const schedules: { delay: number; attempt: number; afterOpen: boolean }[] = [];
  let openedSinceSchedule = true;
  const h = createGatewayHarness({
    settings: { heartbeatInterval },
    environment: {
      random: seeded(seed),
      onReconnectScheduled: (delay, attempt) => {
        schedules.push({ delay, attempt, afterOpen: openedSinceSchedule });
        openedSinceSchedule = false;
      },
    },
  });
  h.gateway.subscribeState(() => {
    if (h.gateway.isConnected) openedSinceSchedule = true;
  });
  const pongsBySocket = new Map<FakeSocket, number>();
  let nextCommand = 0;
  const handlerCalls: string[] = [];
  h.gateway.addEventHandler((key) => handlerCalls.push(key));

  const current = () => {
    const socket = h.socket();
    return socket && socket.closeCalls.length === 0 ? socket : undefined;
  };
  const snapshot = () => ({
    status: h.gateway.connectionStatus,
    frames: h.sockets.map((s) => s.frames.length),
    handlerCalls: handlerCalls.length,
    tickets: h.tickets.length,
  });
  const pong = (socket: FakeSocket) => {
    const seen = pongsBySocket.get(socket) ?? 0;
    if (socket.readyState !== SocketState.Open || !pingsAwaitingPong(socket, seen)) return;
    pongsBySocket.set(socket, seen + 1);
    socket.receive({ v: 1, type: 'pong', payload: {} });
  };

  h.gateway.start();
  for (const step of actions) {
    const socket = current();
    switch (step.kind) {
      case 'subscribe':
        h.gateway.subscribe(KEYS[step.key]);
        break;
      case 'unsubscribe':
        h.gateway.unsubscribe(KEYS[step.key]);
        break;
      case 'command':
        for (let i = 0; i < step.count; i++) {
          const queued = h.gateway.queuedCommandCount;
          const warnings = h.log.warn.mock.calls.length;
          h.gateway.sendCommand(`c${nextCommand++}`, KEYS[0], { n: nextCommand });
          // Only a full queue may give up a command.
          if (h.log.warn.mock.calls.length > warnings) expect(queued).toBe(100);
        }
        break;
      case 'ticketOk':
      case 'ticketFail':
        if (h.tickets.length > 0) {
          await h.answerTicket(
            step.kind === 'ticketOk' ? undefined : new FetchError('Ticket service unavailable'),
          );
        }
        break;
      case 'open':
        if (socket?.readyState === SocketState.Connecting) socket.open();
        break;
      case 'drop':
        if (socket && socket.readyState !== SocketState.Closed) socket.drop();
        break;
      case 'pong':
        if (socket) pong(socket);
        break;
      case 'event':
        if (socket?.readyState === SocketState.Open) {
          socket.receive({ v: 1, type: 'event', payload: { stream_key: KEYS[1], data: {} } });
        }
        break;
      case 'stale': {
        const stale = h.sockets.filter((s) => s !== socket);
        const target = stale[step.index % Math.max(1, stale.length)];
        if (!target) break;
        const before = snapshot();
        if (step.what === 'open') target.open();
        else if (step.what === 'close') target.drop();
        else target.receive({ v: 1, type: 'event', payload: { stream_key: KEYS[0], data: {} } });
        await vi.advanceTimersByTimeAsync(0);
        expect(snapshot()).toEqual(before);
        break;
      }
      case 'advance':
        await vi.advanceTimersByTimeAsync(step.ms);
        break;
      case 'workspace':
        h.gateway.setWorkspaceId(step.id);
        break;
      case 'hide':
        h.setVisible(false);
        break;
      case 'show':
        h.setVisible(true);
        break;
      case 'online':
        h.goOnline();
        break;
    }
    await vi.advanceTimersByTimeAsync(0);
  }

  // Calm weather: a workspace, answered tickets and pongs, until the gateway is connected and
  // has nothing left to send.
  if (h.gateway.currentWorkspaceId === null) h.gateway.setWorkspaceId('ws-1');
  for (let i = 0; i < 200; i++) {
    const socket = current();
    if (h.gateway.isConnected && h.gateway.queuedCommandCount === 0) break;
    if (h.tickets.length > 0) await h.answerTicket();
    else if (socket?.readyState === SocketState.Connecting) socket.open();
    else if (socket) pong(socket);
    await vi.advanceTimersByTimeAsync(1000);
  }
  expect(h.gateway.isConnected).toBe(true);
  expect(h.gateway.queuedCommandCount).toBe(0);

  // Commands: in order, and the only missing ones are those the full queue evicted.
  const delivered = h.sockets.flatMap((s) =>
    s.sent('command').map((p) => Number(String(p.name).slice(1))),
  );
  for (let i = 1; i < delivered.length; i++) expect(delivered[i]).toBeGreaterThan(delivered[i - 1]);
  const evicted = new Set(
    h.log.warn.mock.calls
      .filter(([text]) => String(text).includes('Command queue full'))
      .map(([, name]) => Number(String(name).slice(1))),
  );
  const deliveredSet = new Set(delivered);
  for (let n = 0; n < nextCommand; n++) {
    expect(deliveredSet.has(n) || evicted.has(n), `command c${n} was lost`).toBe(true);
  }

  for (const socket of h.sockets) {
    // Never a frame on a socket that is not open.
    expect(socket.sentWhileNotOpen).toBe(false);
    // Per key, subscribe and unsubscribe alternate on one socket, starting with subscribe.
    const state = new Map<string, boolean>();
    for (const frame of socket.frames) {
      if (frame.type !== 'subscribe' && frame.type !== 'unsubscribe') continue;
      const key = String(frame.payload.stream_key);
      const subscribing = frame.type === 'subscribe';
      expect(state.get(key) ?? false, `${frame.type} ${key} twice on one socket`).toBe(
        !subscribing,
      );
      state.set(key, subscribing);
    }
  }

  let previous: number | undefined;
  for (const { delay, attempt, afterOpen } of schedules) {
    const floor = Math.min(1000 * 2 ** attempt, 60_000);
    expect(delay).toBeGreaterThanOrEqual(floor);
    expect(delay).toBeLessThanOrEqual(floor + 1000);
    expect(delay).toBeLessThanOrEqual(61_000);
    if (afterOpen) expect(attempt).toBe(0);
    else expect(attempt === 0 || attempt === (previous ?? -1) + 1).toBe(true);
    previous = attempt;
  }

  h.gateway.destroy();
  vi.clearAllTimers();
  vi.useRealTimers();
}

afterEach(() => {
  vi.useRealTimers();
});

describe('RealtimeGateway under random fault schedules', () => {
  it('keeps its promises', async () => {
    await fc.assert(
      fc.asyncProperty(
        fc.array(action, { minLength: 30, maxLength: 120, size: 'max' }),
        fc.nat(),
        // A long heartbeat stands in for a window whose timers were throttled or asleep.
        fc.constantFrom(30_000, 600_000),
        runSchedule,
      ),
      {
        numRuns: 300,
      },
    );
  }, 120_000);
});
