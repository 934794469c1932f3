import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { streamRetryDelay } from './NotificationStream';
import { createStreamHarness } from './testing';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

async function connected() {
  const h = createStreamHarness();
  h.stream.start('u1');
  await h.answerTicket();
  h.latest().emit(
    'connected',
    JSON.stringify({ v: 1, type: 'event', event_type: 'system:connected', payload: {} }),
  );
  return h;
}

describe('connecting', () => {
  it('opens the stream with the percent-encoded ticket and reports connected on "connected"', async () => {
    const h = createStreamHarness();
    h.stream.start('u1');
    expect(h.stream.getStatus()).toBe('connecting');
    await h.answerTicket('a b/c');
    expect(h.latest().url).toBe('sse://stream?ticket=a b/c');
    expect(h.stream.isConnected()).toBe(false);
    h.latest().emit('connected', 'not json at all');
    expect(h.stream.isConnected()).toBe(true);
    expect(h.log.warn).not.toHaveBeenCalled();
  });

  it('warns about another protocol version but still connects', async () => {
    const h = createStreamHarness();
    h.stream.start('u1');
    await h.answerTicket();
    h.latest().emit(
      'connected',
      JSON.stringify({ v: 2, type: 'event', event_type: 'x', payload: {} }),
    );
    expect(h.log.warn).toHaveBeenCalledWith('SSE protocol version mismatch: expected 1, got 2');
    expect(h.stream.isConnected()).toBe(true);
  });

  it('forwards events and ignores those of a stream it has replaced', async () => {
    const h = await connected();
    const old = h.latest();
    old.emit('dms_changed', '{"workspace_id":"w"}');
    h.setOnline(true); // rebuilds the stream
    await h.answerTicket();
    old.emit('dms_changed', '{"late":true}');
    old.emit('connected', '');
    old.fail();
    expect(h.events).toEqual([['dms_changed', '{"workspace_id":"w"}']]);
    expect(h.tickets).toHaveLength(0);
    expect(h.stream.getStatus()).toBe('connecting');
  });

  it('discards a ticket that arrives after stop', async () => {
    const h = createStreamHarness();
    h.stream.start('u1');
    h.stream.stop();
    await h.answerTicket();
    expect(h.sources).toHaveLength(0);
    expect(h.stream.getStatus()).toBe('stopped');
  });
});

describe('retrying', () => {
  it.each([
    [0, 1000],
    [1, 2000],
    [5, 32_000],
    [6, 60_000],
    [9, 60_000],
  ])('attempt %i waits %i ms plus up to a second', (attempt, base) => {
    expect(streamRetryDelay(attempt, () => 0)).toBe(base);
    expect(streamRetryDelay(attempt, () => 0.999)).toBeCloseTo(base + 999);
  });

  it('retries a failed ticket and a failed stream with growing delays, logging from the sixth', async () => {
    const h = createStreamHarness();
    h.stream.start('u1');
    await h.answerTicket(new Error('503'));
    expect(h.log.warn).toHaveBeenCalledWith('SSE: failed to mint auth ticket, will retry');
    expect(h.stream.getStatus()).toBe('waiting_for_retry');
    await vi.advanceTimersByTimeAsync(1499);
    expect(h.tickets).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.tickets).toHaveLength(1);
    await h.answerTicket();
    h.latest().fail();
    expect(h.latest().readyState).toBe(2);
    // Second attempt: 2000 ms plus 500 of jitter.
    await vi.advanceTimersByTimeAsync(2499);
    expect(h.tickets).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    for (let i = 0; i < 4; i++) {
      await h.answerTicket(new Error('again'));
      await vi.advanceTimersByTimeAsync(61_000);
    }
    expect(h.log.info).toHaveBeenCalledTimes(1);
    expect(h.log.info).toHaveBeenCalledWith('[SSE] Reconnection attempt 6 after 33s delay');
    // "connected" resets the count.
    await h.answerTicket();
    h.latest().emit('connected', '{}');
    h.latest().fail();
    await vi.advanceTimersByTimeAsync(1500);
    expect(h.tickets).toHaveLength(1);
  });
});

describe('visibility and network', () => {
  it('rebuilds a stream silent for over 90 s when the page becomes visible', async () => {
    const h = await connected();
    await vi.advanceTimersByTimeAsync(60_000);
    h.latest().emit('heartbeat', '{}');
    await vi.advanceTimersByTimeAsync(90_000);
    h.setVisible(true);
    expect(h.tickets).toHaveLength(0); // exactly 90 s is not over
    await vi.advanceTimersByTimeAsync(1);
    h.setVisible(false);
    expect(h.tickets).toHaveLength(0);
    h.setVisible(true);
    expect(h.tickets).toHaveLength(1);
    expect(h.sources[0]!.readyState).toBe(2);
  });

  it('reconnects at once when visible again after a failure, and on coming online', async () => {
    const h = await connected();
    h.latest().fail();
    h.setVisible(true);
    expect(h.tickets).toHaveLength(1);
    await h.answerTicket();
    h.latest().emit('connected', '{}');
    h.setOnline(false);
    expect(h.stream.isConnected()).toBe(false);
    h.setOnline(true);
    expect(h.tickets).toHaveLength(1);
  });

  it('stops for good: no retries, no reaction to visibility', async () => {
    const h = await connected();
    h.stream.stop();
    h.setVisible(true);
    h.setOnline(true);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(h.tickets).toHaveLength(0);
    expect(h.stream.getStatus()).toBe('stopped');
  });
});
