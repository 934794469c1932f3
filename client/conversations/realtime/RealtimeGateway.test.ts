import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FetchError } from '../../core/api/FetchError';
import { createGatewayHarness, type FakeSocket } from './testing';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

async function connected(options?: Parameters<typeof createGatewayHarness>[0]) {
  const h = createGatewayHarness(options);
  h.gateway.start();
  const socket = await h.connectNow();
  return { ...h, first: socket };
}

const subscribes = (socket: FakeSocket) => socket.sent('subscribe').map((p) => p.stream_key);
const unsubscribes = (socket: FakeSocket) => socket.sent('unsubscribe').map((p) => p.stream_key);
const commands = (socket: FakeSocket) => socket.sent('command').map((p) => p.name);

describe('connection status', () => {
  it('goes through ticket, socket and open, and back through reconnecting after a drop', async () => {
    const h = await connected();
    expect(h.statuses).toEqual(['fetching_ticket', 'connecting', 'connected']);
    expect(h.first.url).toBe('ws://gateway/?ticket=t1');
    expect(h.gateway.isConnected).toBe(true);

    h.first.drop();
    expect(h.gateway.connectionStatus).toBe('reconnecting');
    await vi.advanceTimersByTimeAsync(1499);
    expect(h.tickets).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.gateway.connectionStatus).toBe('fetching_ticket');
    await h.connectNow();
    expect(h.statuses.slice(3)).toEqual([
      'reconnecting',
      'fetching_ticket',
      'connecting',
      'connected',
    ]);
  });

  it('reports a failed ticket as an error and retries with a growing delay', async () => {
    const h = createGatewayHarness();
    h.gateway.start();
    await h.answerTicket(new FetchError('Ticket service temporarily unavailable'));
    expect(h.statuses).toEqual(['fetching_ticket', 'error', 'reconnecting']);
    expect(h.log.error).toHaveBeenCalledWith(
      '[RealtimeSocket] Connection error:',
      expect.anything(),
    );
    await vi.advanceTimersByTimeAsync(1500);
    await h.answerTicket(new FetchError('again'));
    // Second failure: 2000 ms + 500 ms of (fixed) jitter.
    await vi.advanceTimersByTimeAsync(2499);
    expect(h.tickets).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.tickets).toHaveLength(1);
  });

  it('stops for good when the user is not a member of the workspace', async () => {
    const h = createGatewayHarness();
    h.gateway.start();
    await h.answerTicket(new FetchError('Not a member of this workspace', { statusCode: 403 }));
    expect(h.gateway.connectionStatus).toBe('disconnected');
    await vi.advanceTimersByTimeAsync(120_000);
    expect(h.tickets).toHaveLength(0);
    expect(h.log.error).not.toHaveBeenCalled();
  });

  it('ignores a ticket that arrives after the workspace changed', async () => {
    const h = createGatewayHarness();
    h.gateway.start();
    h.gateway.setWorkspaceId('ws-2');
    expect(h.log.info).toHaveBeenCalledWith(
      '[RealtimeSocket] Workspace ID changed, disconnecting:',
      'ws-1',
      'ws-2',
    );
    expect(h.tickets.map((t) => t.workspaceId)).toEqual(['ws-1', 'ws-2']);
    await h.answerTicket();
    expect(h.sockets).toHaveLength(0);
    await h.connectNow();
    expect(h.sockets).toHaveLength(1);
    expect(h.gateway.connectionStatus).toBe('connected');
  });

  it('opens no socket when signed out during a ticket fetch', async () => {
    const h = createGatewayHarness();
    h.gateway.start();
    h.gateway.destroy();
    await h.answerTicket();
    expect(h.sockets).toHaveLength(0);
    expect(h.gateway.connectionStatus).toBe('disconnected');
  });

  it('closes a disconnected socket normally and keeps its waiting keys and queued commands', async () => {
    const h = await connected();
    h.gateway.subscribe('channel:a::chat');
    h.gateway.setWorkspaceId(null);
    expect(h.first.closeCalls).toEqual([{ code: 1000, reason: 'Workspace changed' }]);
    expect(h.gateway.connectionStatus).toBe('disconnected');
    h.gateway.subscribe('channel:b::chat');
    h.gateway.sendCommand('typing_started', 'channel:b::chat');
    await vi.advanceTimersByTimeAsync(120_000);
    expect(h.tickets).toHaveLength(0);

    h.gateway.setWorkspaceId('ws-2');
    const next = await h.connectNow();
    // "a" was the old socket's subscription and is gone with it; "b" waited.
    expect(subscribes(next)).toEqual(['channel:b::chat']);
    expect(commands(next)).toEqual(['typing_started']);
  });
});

describe('subscriptions', () => {
  it('counts subscribers per key and defers the last unsubscribe by 10 seconds', async () => {
    const { gateway, first } = await connected();
    const key = 'channel:r1::chat';
    gateway.subscribe(key);
    gateway.subscribe(key);
    gateway.unsubscribe(key);
    expect(subscribes(first)).toEqual([key]);

    gateway.unsubscribe(key);
    await vi.advanceTimersByTimeAsync(9999);
    expect(unsubscribes(first)).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(unsubscribes(first)).toEqual([key]);

    // Coming back within the grace costs nothing on the wire.
    gateway.subscribe(key);
    expect(subscribes(first)).toEqual([key, key]);
    gateway.unsubscribe(key);
    await vi.advanceTimersByTimeAsync(5000);
    gateway.subscribe(key);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(subscribes(first)).toEqual([key, key]);
    expect(unsubscribes(first)).toEqual([key]);
  });

  it('sends waiting and earlier keys once each right after every open', async () => {
    const h = createGatewayHarness();
    h.gateway.start();
    h.gateway.subscribe('channel:a::chat');
    const first = await h.connectNow();
    expect(subscribes(first)).toEqual(['channel:a::chat']);

    first.drop();
    h.gateway.subscribe('channel:b::chat');
    await vi.advanceTimersByTimeAsync(1500);
    const second = await h.connectNow();
    expect(subscribes(second).sort()).toEqual(['channel:a::chat', 'channel:b::chat']);
  });

  it('drops a refused key silently and still tells the handlers', async () => {
    const h = await connected();
    const { gateway, first, log } = h;
    const seen: [string, Record<string, unknown>][] = [];
    gateway.addEventHandler((key, data) => seen.push([key, data]));
    gateway.subscribe('channel:x::chat');
    first.receive({
      v: 1,
      type: 'error',
      payload: {
        code: 'forbidden',
        message: 'no access to this channel',
        details: { stream_key: 'channel:x::chat' },
      },
    });
    expect(log.error).not.toHaveBeenCalled();
    expect(seen).toEqual([
      [
        'channel:x::chat',
        {
          type: 'error',
          code: 'forbidden',
          message: 'no access to this channel',
          streamKey: 'channel:x::chat',
        },
      ],
    ]);
    expect(gateway.lastError).toMatchObject({ code: 'forbidden' });
  });

  it('logs other server errors and routes an error without a key to "__error__"', async () => {
    const { gateway, first, log } = await connected();
    const keys: string[] = [];
    gateway.addEventHandler((key) => keys.push(key));
    first.receive({ v: 1, type: 'error', payload: { code: 'invalid_message', message: 'bad' } });
    expect(log.error).toHaveBeenCalledWith(
      '[RealtimeSocket] Error from server:',
      'invalid_message',
      'bad',
      {},
    );
    expect(keys).toEqual(['__error__']);
  });
});

describe('commands', () => {
  it('queues while down, delivers in order after open, and evicts the oldest past 100', async () => {
    const h = createGatewayHarness();
    h.gateway.start();
    for (let i = 0; i < 101; i++) h.gateway.sendCommand(`c${i}`, 'channel:a::chat', { i });
    expect(h.log.warn).toHaveBeenCalledWith(
      '[RealtimeSocket] Command queue full, dropping oldest command:',
      'c0',
    );
    const socket = await h.connectNow();
    const sent = socket.sent('command');
    expect(sent.map((p) => p.name)).toEqual(Array.from({ length: 100 }, (_, i) => `c${i + 1}`));
    expect(sent[0]).toEqual({ name: 'c1', stream_key: 'channel:a::chat', args: { i: 1 } });
  });

  // A long heartbeat stands in for a window whose timers were throttled or asleep.
  const quietHeartbeat = { settings: { heartbeatInterval: 3_600_000 } };

  it('holds commands on a socket silent for 30 s until the pong, keeping their order', async () => {
    const { gateway, first } = await connected(quietHeartbeat);
    await vi.advanceTimersByTimeAsync(29_000);
    gateway.sendCommand('now', 'channel:a::chat');
    await vi.advanceTimersByTimeAsync(30_000);
    gateway.sendCommand('held', 'channel:a::chat');
    gateway.sendCommand('after', 'channel:a::chat');
    expect(commands(first)).toEqual(['now']);
    expect(first.sent('ping')).toHaveLength(1);
    first.receive({ v: 1, type: 'pong', payload: {} });
    expect(commands(first)).toEqual(['now', 'held', 'after']);
  });

  it('rebuilds a silent socket whose health check gets no pong and sends the command after', async () => {
    const h = await connected(quietHeartbeat);
    await vi.advanceTimersByTimeAsync(31_000);
    h.gateway.sendCommand('held', 'channel:a::chat');
    await vi.advanceTimersByTimeAsync(2999);
    expect(h.gateway.isConnected).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.log.warn).toHaveBeenCalledWith(
      '[RealtimeSocket] No pong received within timeout, connection is dead',
    );
    expect(h.first.closeCalls).toHaveLength(1);
    expect(h.gateway.connectionStatus).toBe('reconnecting');
    await vi.advanceTimersByTimeAsync(1500);
    const next = await h.connectNow();
    expect(commands(h.first)).toEqual([]);
    expect(commands(next)).toEqual(['held']);
  });
});

describe('wake-up paths', () => {
  it('rebuilds at once a socket that was idle for over a minute when the window shows', async () => {
    const h = await connected({ settings: { heartbeatInterval: 3_600_000 } });
    h.setVisible(false);
    await vi.advanceTimersByTimeAsync(61_000);
    h.setVisible(true);
    expect(h.first.closeCalls).toHaveLength(1);
    expect(h.gateway.connectionStatus).toBe('fetching_ticket');
    expect(h.tickets).toHaveLength(1);
  });

  it('only checks a recently active socket when the window shows or the network returns', async () => {
    const h = await connected();
    await vi.advanceTimersByTimeAsync(10_000);
    h.setVisible(true);
    expect(h.first.lastPing()).toBe(true);
    h.first.receive({ v: 1, type: 'pong', payload: {} });
    h.goOnline();
    expect(h.first.sent('ping')).toHaveLength(2);
    expect(h.tickets).toHaveLength(0);
  });

  it('reconnects at once, skipping the back-off, when the network returns', async () => {
    const h = createGatewayHarness();
    h.gateway.start();
    await h.answerTicket(new FetchError('down'));
    await vi.advanceTimersByTimeAsync(1500);
    await h.answerTicket(new FetchError('down'));
    expect(h.gateway.connectionStatus).toBe('reconnecting');
    h.goOnline();
    expect(h.gateway.connectionStatus).toBe('fetching_ticket');
    await h.answerTicket(new FetchError('down'));
    // The attempt count was reset: the next delay is about one second again.
    await vi.advanceTimersByTimeAsync(1500);
    expect(h.tickets).toHaveLength(1);
  });
});

describe('inbound frames', () => {
  it('gives every handler the event in camelCase even when one of them throws', async () => {
    const { gateway, first, log } = await connected();
    const seen: unknown[] = [];
    gateway.addEventHandler(() => {
      throw new Error('boom');
    });
    gateway.addEventHandler((key, data) => seen.push([key, data]));
    first.receive({
      v: 1,
      type: 'event',
      payload: { stream_key: 'channel:a::chat', data: { event: 'new_message', user_id: 'u' } },
    });
    first.receive('not json');
    first.receive({ v: 1, type: 'mystery', payload: {} });
    expect(seen).toEqual([['channel:a::chat', { event: 'new_message', userId: 'u' }]]);
    expect(log.error).toHaveBeenCalledWith(
      '[RealtimeSocket] Error in event handler:',
      expect.any(Error),
    );
    expect(log.error).toHaveBeenCalledWith(
      '[RealtimeSocket] Failed to decode message:',
      expect.anything(),
    );
  });
});
