import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { globalScheduler } from '../realtime/gatewayEnvironment';
import { TYPING_IDLE_MS, TypingSignal } from './TypingSignal';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('TypingSignal', () => {
  it('starts once, stops 3 s after the last change or at once when the text empties', () => {
    const calls: string[] = [];
    const signal = new TypingSignal(globalScheduler, {
      onTypingStarted: () => calls.push('start'),
      onTypingStopped: () => calls.push('stop'),
    });
    signal.textChanged('a');
    vi.advanceTimersByTime(TYPING_IDLE_MS - 1);
    signal.textChanged('ab');
    vi.advanceTimersByTime(TYPING_IDLE_MS - 1);
    expect(calls).toEqual(['start']);
    vi.advanceTimersByTime(1);
    expect(calls).toEqual(['start', 'stop']);

    signal.textChanged('abc');
    signal.textChanged('');
    expect(calls).toEqual(['start', 'stop', 'start', 'stop']);
    vi.runAllTimers();
    signal.textChanged('');
    expect(calls).toHaveLength(4);
  });
});
