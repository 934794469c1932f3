import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ChatStreamSubscription, type ChatEventListener } from './ChatStreamSubscription';
import type { RealtimeEventHandler } from './protocol';

function fakeGateway() {
  const handlers = new Set<RealtimeEventHandler>();
  return {
    handlers,
    subscribe: vi.fn(),
    unsubscribe: vi.fn(),
    sendCommand: vi.fn(),
    addEventHandler: (h: RealtimeEventHandler) => void handlers.add(h),
    removeEventHandler: (h: RealtimeEventHandler) => void handlers.delete(h),
    emit(key: string, data: Record<string, unknown>) {
      for (const h of [...handlers]) h(key, data);
    },
  };
}

const KEY = 'channel:r1::chat';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('ChatStreamSubscription', () => {
  it('turns its room stream into chat events and ignores everything else', () => {
    const gateway = fakeGateway();
    const events: unknown[] = [];
    const log = { warn: vi.fn() };
    new ChatStreamSubscription(gateway, 'r1', (e) => events.push(e), { log });
    gateway.emit('channel:other::chat', { event: 'new_message', id: 'x' });
    gateway.emit(KEY, { event: 'new_message', id: 'm1' });
    gateway.emit(KEY, { status: 'subscribed' });
    gateway.emit(KEY, { event: 'tool_use' });
    gateway.emit(KEY, {
      type: 'error',
      code: 'forbidden',
      message: 'no access to this channel',
      redirect: '/r/x',
      originalMessageId: 'o1',
      threadRootId: 't1',
    });
    gateway.emit(KEY, { what: 'is this' });
    expect(events).toEqual([
      { event: 'new_message', id: 'm1' },
      {
        event: 'error',
        error: 'no access to this channel',
        code: 'forbidden',
        redirect: '/r/x',
        originalMessageId: 'o1',
        triggeringMessageId: 't1',
      },
    ]);
    expect(log.warn).toHaveBeenCalledWith('Unknown event format received:', { what: 'is this' });
  });

  it('subscribes while focused and sends its commands only with a room', () => {
    const gateway = fakeGateway();
    const chat = new ChatStreamSubscription(gateway, 'r1', () => {});
    chat.setFocused(true);
    chat.setFocused(true);
    chat.cancelMessage('m1');
    chat.startTyping('t1');
    chat.setFocused(false);
    expect(gateway.subscribe.mock.calls).toEqual([[KEY]]);
    expect(gateway.unsubscribe.mock.calls).toEqual([[KEY]]);
    expect(gateway.sendCommand.mock.calls).toEqual([
      ['cancel_message', KEY, { triggeringMessageId: 'm1' }],
      ['typing_started', KEY, { channelId: 'r1', threadRootId: 't1' }],
    ]);

    const roomless = new ChatStreamSubscription(gateway, null, () => {});
    roomless.setFocused(true);
    roomless.answerQuestion('m1', 'yes');
    expect(gateway.subscribe).toHaveBeenCalledTimes(1);
    expect(gateway.sendCommand).toHaveBeenCalledTimes(2);
  });

  it('keeps delivering for a second after teardown, until a binding for the room replaces it', () => {
    const gateway = fakeGateway();
    const old: string[] = [];
    const next: string[] = [];
    const record =
      (into: string[]): ChatEventListener =>
      (e) =>
        into.push(String((e as Record<string, unknown>).id));
    const first = new ChatStreamSubscription(gateway, 'r1', record(old));
    first.dispose();
    gateway.emit(KEY, { event: 'new_message', id: 'between' });
    vi.advanceTimersByTime(500);
    new ChatStreamSubscription(gateway, 'r1', record(next));
    gateway.emit(KEY, { event: 'new_message', id: 'after' });
    expect(old).toEqual(['between']);
    expect(next).toEqual(['after']);
    expect(gateway.handlers.size).toBe(1);

    // Without a successor the torn-down binding still delivers for a second, then lets go.
    const alone: string[] = [];
    const lone = new ChatStreamSubscription(gateway, 'r2', record(alone));
    lone.dispose();
    vi.advanceTimersByTime(999);
    gateway.emit('channel:r2::chat', { event: 'new_message', id: 'late' });
    expect(alone).toEqual(['late']);
    expect(gateway.handlers.size).toBe(2);
    vi.advanceTimersByTime(1);
    gateway.emit('channel:r2::chat', { event: 'new_message', id: 'gone' });
    expect(alone).toEqual(['late']);
    expect(gateway.handlers.size).toBe(1);
  });
});
