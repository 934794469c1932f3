import fc from 'fast-check';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { EMessageCategory } from '../messages/messageRecord';
import { createChatHarness, ROOM, type ChatHarness } from './testing';

// Random interleavings of the events of one answer (the trigger M1 is a room-level message, so
// its slot is listed both in the room and in its thread), with duplicates, late events, and the
// user's Stop at a random moment. Whatever the order, stages only move forward, there is never
// more than one slot for the answer, none is left once it is finished, and a stopped answer
// stays stopped.

const T = 'M1';
const SLOT = `${T}_response_slot`;
const CHUNKS = 4;

type AnswerEvent =
  | { kind: 'pending' | 'thinking' | 'idle' | 'complete' | 'stored' | 'cancelled' }
  | { kind: 'chunk'; n: number };

const canonical: AnswerEvent[] = [
  { kind: 'pending' },
  { kind: 'thinking' },
  ...Array.from({ length: CHUNKS }, (_, i) => ({ kind: 'chunk' as const, n: i + 1 })),
  { kind: 'complete' },
  { kind: 'stored' },
  { kind: 'idle' },
];

// Mostly in order: each event may arrive late by a few places, some twice, and the service may
// cancel the answer.
const schedule = fc
  .record({
    delays: fc.array(fc.nat(4), { minLength: canonical.length, maxLength: canonical.length }),
    duplicates: fc.array(fc.record({ index: fc.nat(canonical.length - 1), delay: fc.nat(6) }), {
      maxLength: 4,
    }),
    dropped: fc.array(fc.nat(canonical.length - 1), { maxLength: 2 }),
    serviceCancelAt: fc.option(fc.nat(canonical.length + 4), { nil: undefined }),
    stopAt: fc.option(fc.nat(canonical.length + 4), { nil: undefined }),
  })
  .map(({ delays, duplicates, dropped, serviceCancelAt, stopAt }) => {
    const arrivals = canonical
      .map((event, i) => ({ event, at: i + delays[i], order: i }))
      .filter((_arrival, i) => !dropped.includes(i));
    for (const { index, delay } of duplicates) {
      arrivals.push({ event: canonical[index], at: index + delay + 0.5, order: 100 + index });
    }
    if (serviceCancelAt !== undefined) {
      arrivals.push({ event: { kind: 'cancelled' }, at: serviceCancelAt + 0.25, order: 200 });
    }
    arrivals.sort((a, b) => a.at - b.at || a.order - b.order);
    const steps: (AnswerEvent | { kind: 'stop' })[] = arrivals.map((a) => a.event);
    if (stopAt !== undefined) steps.splice(Math.min(stopAt, steps.length), 0, { kind: 'stop' });
    return steps;
  });

const RANK: Record<string, number> = {
  [EMessageCategory.PendingStatus]: 1,
  [EMessageCategory.Status]: 2,
  [EMessageCategory.Response]: 4,
};

function play(h: ChatHarness, step: AnswerEvent | { kind: 'stop' }) {
  const ids = { triggeringMessageId: T, threadRootId: T };
  switch (step.kind) {
    case 'pending':
    case 'thinking':
    case 'idle':
      return h.emit('status_update', { status: step.kind, originalMessageId: 'c1', ...ids });
    case 'chunk':
      return h.emit('ai_chunk_broadcast', {
        ...ids,
        content: 'x'.repeat(step.n),
        messagesUntilNow: [{ content: 'x'.repeat(step.n) }],
      });
    case 'complete':
      return h.emit('ai_complete', { ...ids, fullResponse: 'x'.repeat(CHUNKS) });
    case 'stored':
      return h.emit('new_message', {
        id: 'A1',
        role: 'assistant',
        content: [{ type: 'text', text: 'x'.repeat(CHUNKS) }],
        timestamp: '2026-12-01T10:00:05+00:00',
        ...ids,
      });
    case 'cancelled':
      return h.emit('ai_cancelled', ids);
    case 'stop':
      return h.controller.handleCancelMessage(T, T);
  }
}

let h: ChatHarness | undefined;
beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  h?.close();
  h = undefined;
  vi.useRealTimers();
});

describe('events of one answer in any order', () => {
  it('never move it back, never make two slots, leave none once finished, and respect a stop', async () => {
    await fc.assert(
      fc.asyncProperty(schedule, async (steps) => {
        h?.close();
        h = await createChatHarness();
        const harness = h;
        let rank = 0;
        let slotGone = false;
        let stopped = false;
        let finished = false;
        for (const step of steps) {
          play(harness, step);
          if (step.kind === 'stop' || step.kind === 'cancelled') stopped = true;
          if (step.kind === 'stored' || step.kind === 'idle') finished = true;

          const slot = harness.store.get(ROOM, SLOT);
          const listed = [...harness.streaming(), ...harness.streaming(T)];
          expect(listed.every((id) => id === SLOT)).toBe(true);
          expect(new Set(harness.streaming()).size).toBe(harness.streaming().length);
          if (!slot) {
            if (rank > 0) slotGone = true;
            expect(listed).toEqual([]);
            continue;
          }
          expect(slotGone).toBe(false);
          expect(stopped).toBe(false);
          expect(finished).toBe(false);
          const now = RANK[slot.category ?? ''] ?? 0;
          expect(now).toBeGreaterThanOrEqual(rank);
          rank = now;
        }
        if (finished || stopped) expect(harness.store.get(ROOM, SLOT)).toBeUndefined();
        if (stopped) expect(harness.controller.activeAiResponses.has(T)).toBe(false);
      }),
      { numRuns: 200 },
    );
  }, 120_000);
});
