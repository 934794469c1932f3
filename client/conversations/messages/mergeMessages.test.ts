import { describe, expect, it } from 'vitest';
import { CLOCK_SKEW_ALLOWANCE_MS, mergeMessages } from './mergeMessages';
import type { MessageRecord } from './messageRecord';

const at = (seconds: number) => new Date(Date.UTC(2026, 11, 1, 10, 0, seconds)).toISOString();

function user(
  id: string,
  text: string,
  seconds: number,
  fields: Partial<MessageRecord> = {},
): MessageRecord {
  return {
    id,
    role: 'user',
    type: 'text',
    content: [{ type: 'text', text }],
    timestamp: at(seconds),
    userId: 'u1',
    ...fields,
  };
}

const slot = (triggering: string): MessageRecord => ({
  id: `${triggering}_response_slot`,
  role: 'assistant',
  type: 'text',
  content: [],
  timestamp: at(0),
  triggeringMessageId: triggering,
  isEphemeral: true,
});

const idsOf = (records: MessageRecord[]) => records.map((r) => r.id);

describe('mergeMessages', () => {
  it('hides a local message the service holds under its client id', () => {
    const merged = mergeMessages({
      persisted: [user('s1', 'hi', 10, { originalMessageId: 'c1' })],
      local: [user('c1', 'hi', 10), user('c2', 'hi', 11)],
      streaming: [],
    });
    expect(idsOf(merged)).toEqual(['s1', 'c2']);
    expect(merged.map((r) => r.isEphemeral)).toEqual([false, true]);
    expect(merged[0].category).toBe('response');
  });

  it('hides a local message by author and text only against a copy that names no client id and is not older', () => {
    const merged = mergeMessages({
      persisted: [
        // An earlier "ok" of the same user, stored under its own client id.
        user('s1', 'ok', 0, { originalMessageId: 'c0' }),
        // An unnamed "ok" from before the local one was written.
        user('s2', 'ok', 5),
      ],
      local: [user('c1', 'ok', 5 + CLOCK_SKEW_ALLOWANCE_MS / 1000 + 1)],
      streaming: [],
    });
    expect(idsOf(merged)).toEqual(['s1', 's2', 'c1']);
  });

  it('hides one local copy per stored copy of two identical messages', () => {
    const merged = mergeMessages({
      persisted: [user('s1', 'same', 20)],
      local: [user('c1', 'same', 19), user('c2', 'same', 19)],
      streaming: [],
    });
    expect(idsOf(merged)).toEqual(['s1', 'c2']);
  });

  it('places each slot after its message, first for the thread root, last when its message is not shown', () => {
    const merged = mergeMessages({
      persisted: [user('m1', 'a', 1), user('m2', 'b', 2)],
      local: [],
      streaming: [slot('root'), slot('m1'), slot('elsewhere')],
      threadRootId: 'root',
    });
    expect(idsOf(merged)).toEqual([
      'root_response_slot',
      'm1',
      'm1_response_slot',
      'm2',
      'elsewhere_response_slot',
    ]);
  });
});
