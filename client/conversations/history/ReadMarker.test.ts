import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { globalScheduler } from '../realtime/gatewayEnvironment';
import { ReadMarker } from './ReadMarker';

let sent: string[];
let known: string | undefined;
let failNext = false;

function createMarker() {
  return new ReadMarker({
    scheduler: globalScheduler,
    markRead: (id) => {
      sent.push(id);
      if (failNext) {
        failNext = false;
        return Promise.reject(new Error('offline'));
      }
      return Promise.resolve();
    },
    knownLastReadId: () => known,
    log: { warn: () => {} },
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  sent = [];
  known = undefined;
});
afterEach(() => vi.useRealTimers());

describe('read marker', () => {
  it('marks the newest shown record one second after it last changed', () => {
    const marker = createMarker();
    marker.update({ id: '10' }, false);
    vi.advanceTimersByTime(900);
    marker.update({ id: '11' }, false);
    vi.advanceTimersByTime(999);
    expect(sent).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(sent).toEqual(['11']);
  });

  it.each([
    ['while loading', { id: '10' }, true],
    ['for the greeting placeholder', { id: '1' }, false],
    ['for a record the service does not hold yet', { id: '10', isEphemeral: true }, false],
  ])('sends nothing %s', (_name, record, loading) => {
    createMarker().update(record, loading);
    vi.advanceTimersByTime(5000);
    expect(sent).toEqual([]);
  });

  it('never moves back: not at or below the known or the last sent id', async () => {
    known = '20';
    const marker = createMarker();
    for (const id of ['19', '20', '25', '24', '25']) {
      marker.update({ id }, false);
      await vi.advanceTimersByTimeAsync(1000);
    }
    expect(sent).toEqual(['25']);
  });

  it('sends again after a failed attempt', async () => {
    const marker = createMarker();
    failNext = true;
    marker.update({ id: '30' }, false);
    await vi.advanceTimersByTimeAsync(1000);
    marker.update({ id: '30' }, false);
    await vi.advanceTimersByTimeAsync(1000);
    expect(sent).toEqual(['30', '30']);
  });
});
