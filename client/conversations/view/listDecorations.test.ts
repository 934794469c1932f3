import { describe, expect, it } from 'vitest';
import type { MessageRecord } from '../messages/messageRecord';
import { decorateItems, hasSeveralAuthors } from './listDecorations';
import { nextFirstItemIndex } from './listScrolling';

type Item = Pick<
  MessageRecord,
  'id' | 'role' | 'userId' | 'timestamp' | 'threadRootId' | 'isEphemeral'
>;

// Local times, so that calendar days are the reader's days.
const at = (day: number, hours: number, minutes = 0, seconds = 0) =>
  new Date(2026, 11, day, hours, minutes, seconds).toISOString();

const user = (id: string, timestamp: string, userId = 'ann'): Item => ({
  id,
  role: 'user',
  userId,
  timestamp,
});

const context = { initialLastReadId: undefined, hasOlder: false, roomWithThreads: false };

describe('list decorations', () => {
  it('groups one author within 60 seconds on one day, and separates days', () => {
    const items = [
      user('01', at(1, 23, 58)),
      user('02', at(1, 23, 59)), // 60 s later: grouped
      user('03', at(2, 0, 0, 1)), // after midnight: a new day, not grouped
      user('04', at(2, 0, 1, 2)), // 61 s later: not grouped
      user('05', at(2, 0, 1, 30), 'bo'), // another author
      user('06', at(2, 0, 1, 10), 'bo'), // earlier than the one before: not grouped
    ];
    const decorations = decorateItems(items, context);
    expect(decorations.map((d) => d.grouped)).toEqual([false, true, false, false, false, false]);
    expect(decorations.map((d) => d.dateSeparator)).toEqual([
      true,
      false,
      true,
      false,
      false,
      false,
    ]);
    expect(hasSeveralAuthors(items)).toBe(true);
    expect(hasSeveralAuthors(items.slice(0, 4))).toBe(false);
  });

  it.each<[string, string | undefined, boolean, boolean[]]>([
    ['above the first message newer than the mark', '02', false, [false, false, true, false]],
    ['nowhere when everything is read', '04', false, [false, false, false, false]],
    ['nowhere without a mark', undefined, true, [false, false, false, false]],
    // Everything loaded is newer than the mark, and older pages wait above: the first unread
    // message is further up, so the line goes above the first one loaded.
    [
      'above the first item when all loaded is unread and more is above',
      '00',
      true,
      [true, false, false, false],
    ],
    [
      'not above the first item when the history starts there',
      '00',
      false,
      [false, false, false, false],
    ],
  ])('the unread line sits %s', (_name, lastRead, hasOlder, expected) => {
    const items = ['01', '02', '03', '04'].map((id, i) => user(id, at(3, 10, i)));
    const decorations = decorateItems(items, { ...context, initialLastReadId: lastRead, hasOlder });
    expect(decorations.map((d) => d.unreadDivider)).toEqual(expected);
  });

  it('starts a new block after the unread line even for the same author', () => {
    const items = [user('01', at(3, 10)), user('02', at(3, 10, 0, 20))];
    const [, second] = decorateItems(items, { ...context, initialLastReadId: '01' });
    expect(second).toMatchObject({ unreadDivider: true, grouped: false });
  });

  it("joins a room-level message to the agent's stored answer right under it", () => {
    const answer = (id: string, root: string, fields: Partial<Item> = {}): Item => ({
      id,
      role: 'assistant',
      timestamp: at(4, 9),
      threadRootId: root,
      ...fields,
    });
    const items = [
      user('01', at(4, 9)),
      answer('02', '01'),
      user('03', at(4, 9)),
      answer('04', '03', { isEphemeral: true }), // still streaming
      user('05', at(4, 9)),
      answer('06', 'other-root'),
    ];
    const inRoom = decorateItems(items, { ...context, roomWithThreads: true });
    expect(inRoom.map((d) => d.inlineAnswer)).toEqual([
      'root',
      'answer',
      undefined,
      undefined,
      undefined,
      undefined,
    ]);
    const flat = decorateItems(items, context);
    expect(flat.every((d) => d.inlineAnswer === undefined)).toBe(true);
  });
});

describe('keeping the reader in place as the list changes', () => {
  it.each<[string, string[], string[], number]>([
    ['an older page put in front', ['c', 'd'], ['a', 'b', 'c', 'd'], 98],
    ['a newer message at the end', ['c', 'd'], ['c', 'd', 'e'], 100],
    ['the first item removed', ['a', 'b', 'c'], ['b', 'c'], 101],
    ['a list replaced by another', ['a', 'b'], ['x', 'y'], 100],
  ])('%s', (_name, previous, next, expected) => {
    expect(nextFirstItemIndex(previous, next, 100)).toBe(expected);
  });
});
