import { describe, expect, it, vi } from 'vitest';
import type { ReactionEntry } from '../messages/messageRecord';
import { ReactionToggler, type ReactionEnvironment } from './ReactionToggler';
import {
  COMMON_EMOJIS,
  RECENT_EMOJIS_KEY,
  everyoneWhoReacted,
  quickReactions,
  reactionPeople,
  rememberEmoji,
  sortedReactions,
} from './reactions';

function storage(value?: unknown) {
  const map = new Map<string, string>();
  if (value !== undefined) map.set(RECENT_EMOJIS_KEY, JSON.stringify(value));
  return {
    getItem: (k: string) => map.get(k) ?? null,
    setItem: (k: string, v: string) => void map.set(k, v),
  };
}

describe('quick reactions', () => {
  it.each<[string, unknown, string[]]>([
    ['nothing stored', undefined, [...COMMON_EMOJIS]],
    [
      'recent first, both entry forms, no repeats',
      ['🎉', { emoji: '🔥' }, 42, { x: 1 }],
      ['🎉', '🔥', '👍', '❤️', '😂', '😮', '😢'],
    ],
    ['cut to seven', ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'], ['a', 'b', 'c', 'd', 'e', 'f', 'g']],
    ['not a list', { emoji: '🎉' }, [...COMMON_EMOJIS]],
  ])('%s', (_name, stored, expected) => {
    expect(quickReactions(storage(stored))).toEqual(expected);
  });

  it('remembers a chosen emoji at the front of the list the picker reads', () => {
    const s = storage(['🎉', '👍']);
    rememberEmoji(s, '👍');
    expect(quickReactions(s).slice(0, 2)).toEqual(['👍', '🎉']);
    expect(quickReactions({ getItem: () => '{broken' })).toEqual([...COMMON_EMOJIS]);
  });

  it('sorts by count and lists everyone once', () => {
    const map: Record<string, ReactionEntry> = {
      a: { count: 1, users: ['u1'] },
      b: { count: 2, users: ['u2', 'u1'] },
      c: { count: 0, users: [] },
    };
    expect(sortedReactions(map).map(([e]) => e)).toEqual(['b', 'a']);
    expect(everyoneWhoReacted(map)).toEqual(['u2', 'u1']);
  });
});

describe('ReactionToggler', () => {
  function setup(initial: Record<string, ReactionEntry>) {
    let stored = initial;
    const pending: Array<(map: Record<string, ReactionEntry>) => void> = [];
    const env: ReactionEnvironment = {
      currentUserId: 'me',
      read: () => stored,
      write: (_r, _m, map) => void (stored = map),
      addReaction: vi.fn(
        () => new Promise<Record<string, ReactionEntry>>((resolve) => pending.push(resolve)),
      ),
      removeReaction: vi.fn(
        () => new Promise<Record<string, ReactionEntry>>((resolve) => pending.push(resolve)),
      ),
      log: vi.fn(),
    };
    return { env, toggler: new ReactionToggler(env), pending, current: () => stored };
  }

  it('adds, then removes, and drops a second press while the first is on its way', async () => {
    const { env, toggler, pending, current } = setup({});
    const first = toggler.toggle('room', 'm1', '👍');
    void toggler.toggle('room', 'm1', '👍'); // quick double press
    expect(env.addReaction).toHaveBeenCalledTimes(1);
    pending[0]({ '👍': { count: 1, users: ['me'] } });
    await first;
    expect(current()['👍'].users).toEqual(['me']);

    const second = toggler.toggle('room', 'm1', '👍');
    expect(env.removeReaction).toHaveBeenCalledTimes(1);
    pending[1]({});
    await second;
    expect(current()).toEqual({});
  });

  it('keeps the reactions and logs when the service refuses', async () => {
    const { env, toggler, current } = setup({ '🔥': { count: 1, users: ['other'] } });
    env.addReaction = vi.fn().mockRejectedValue(new Error('503'));
    await toggler.toggle('room', 'm1', '🔥');
    expect(env.log).toHaveBeenCalledWith('Failed to add reaction:', expect.any(Error));
    expect(current()['🔥'].count).toBe(1);
    // The press after a failure is taken again.
    await toggler.toggle('room', 'm1', '🔥');
    expect(env.addReaction).toHaveBeenCalledTimes(2);
  });
});

describe('reactionPeople', () => {
  const known = { known: true, loading: false };
  const loading = { known: false, loading: true };
  const failed = { known: false, loading: false };
  it.each([
    ['everyone known', 2, [known, known], { known: 2, unresolved: 0 }],
    ['a failed lookup', 2, [known, failed], { known: 1, unresolved: 1 }],
    ['counted but not named', 5, [known, known], { known: 2, unresolved: 3 }],
    ['still loading', 3, [known, loading, failed], { known: 1, unresolved: 1 }],
    ['a count below the names', 1, [known, known], { known: 2, unresolved: 0 }],
  ] as const)('%s', (_, total, profiles, expected) => {
    expect(reactionPeople(total, profiles)).toEqual(expected);
  });
});
