import { describe, expect, it } from 'vitest';
import { room, layoutOf } from '../testing';
import type { ChannelsLayout, Room } from '../roomRecords';
import {
  buildDmList,
  buildThreadFolderList,
  getIconSystemKey,
  getRoomIcon,
  sidebarRecentChannels,
  sidebarRecentThreads,
  threadRequestFilter,
  visibleThreadChips,
} from './folders';

const at = (minute: number) => `2026-01-01T00:${String(minute).padStart(2, '0')}:00.000Z`;

function layoutWith(starred: Room[], archived: Room[] = []): ChannelsLayout {
  const layout = layoutOf(starred, archived);
  layout.sections[0]!.systemKey = 'starred';
  layout.sections[1]!.systemKey = 'archives';
  return layout;
}

describe('room icons', () => {
  it.each<[string, Partial<Room>, string | null, string | null, string]>([
    [
      'starred thread keeps its own section',
      { originalSystemKey: 'private_threads' },
      'starred',
      'private_threads',
      'lock',
    ],
    ['starred DM without its own section', { isDm: true }, 'starred', 'dms', 'message-dots-circle'],
    [
      'archived external DM',
      { isDm: true, originalSystemKey: 'external_dms' },
      'archives',
      'external_dms',
      'export',
    ],
    ['starred room with no section of its own', {}, 'starred', 'starred', 'star'],
    [
      "no section key: the room's own",
      { originalSystemKey: 'shared_threads' },
      null,
      'shared_threads',
      'share',
    ],
    ['nothing at all: a thread by kind', { isThread: true }, null, null, 'threads'],
    ['nothing at all: a channel by kind', {}, null, null, 'hash'],
    ['nothing at all: a live room', { isLive: true }, null, null, 'video-recorder'],
    ['an unknown section', {}, 'threads_shared_by_me', 'threads_shared_by_me', 'threads'],
  ])('%s', (_name, extra, sectionKey, key, icon) => {
    const r = room('r', extra);
    expect(getIconSystemKey(r, sectionKey)).toBe(key);
    expect(getRoomIcon(r, sectionKey).icon).toBe(icon);
  });
});

describe('thread folder list', () => {
  it.each<[string, string, string]>([
    ['threads', 'private', 'private'],
    ['threads', 'channels', 'channels'],
    ['threads', 'unread', 'all'],
    ['threads', 'archived', 'all'],
    ['private_threads', 'all', 'private'],
    ['external_threads', 'unread', 'external'],
    ['recents', 'private', 'all'],
  ])('folder %s under %s requests %s', (folder, chip, filter) => {
    expect(threadRequestFilter(folder, chip)).toBe(filter);
  });

  it('shows Channels and External only in team workspaces', () => {
    expect(visibleThreadChips('PERSONAL')).toEqual([
      'all',
      'unread',
      'starred',
      'private',
      'shared',
      'archived',
    ]);
    expect(visibleThreadChips(undefined)).toContain('external');
  });

  it('lists a starred private thread once under private, newest first', () => {
    const starredPrivate = room('p', {
      originalSystemKey: 'private_threads',
      systemKey: 'starred',
      updatedOn: at(5),
    });
    const starredShared = room('s', { originalSystemKey: 'shared_threads', updatedOn: at(9) });
    const plain = room('x', { systemKey: 'private_threads', updatedOn: at(7) });
    const layout = layoutWith([starredPrivate, starredShared, room('dm', { isDm: true })]);
    const rows = buildThreadFolderList({
      folder: 'threads',
      chip: 'private',
      threadRooms: [starredPrivate, plain],
      layout,
      unread: null,
    });
    expect(rows.map((r) => r.room.id)).toEqual(['x', 'p']);

    const all = buildThreadFolderList({
      folder: 'threads',
      chip: 'all',
      threadRooms: [plain],
      layout,
      unread: null,
    });
    expect(all.map((r) => r.room.id)).toEqual(['s', 'x', 'p']);

    const starred = buildThreadFolderList({
      folder: 'threads',
      chip: 'starred',
      threadRooms: [plain],
      layout,
      unread: null,
    });
    expect(starred.map((r) => [r.room.id, r.sectionKey])).toEqual([
      ['s', 'shared_threads'],
      ['p', 'private_threads'],
    ]);
  });

  it('keeps only rooms with unread messages or mentions under unread', () => {
    const rooms = [
      room('a', { updatedOn: at(1) }),
      room('b', { updatedOn: at(2) }),
      room('c', { updatedOn: at(3) }),
    ];
    const rows = buildThreadFolderList({
      folder: 'threads',
      chip: 'unread',
      threadRooms: rooms,
      layout: layoutWith([]),
      unread: { unreadMsgCountByChannel: { a: 2 }, unreadMentionCountByChannel: { c: 1, b: 0 } },
    });
    expect(rows.map((r) => r.room.id)).toEqual(['c', 'a']);
  });

  it('shows archived rooms under archived with the archives key', () => {
    const rows = buildThreadFolderList({
      folder: 'threads',
      chip: 'archived',
      threadRooms: [room('x')],
      layout: layoutWith([], [room('old'), room('dm', { isDm: true })]),
      unread: null,
    });
    expect(rows).toEqual([{ room: room('old'), sectionKey: 'archives' }]);
  });
});

describe('sidebar sections', () => {
  const many = (n: number, extra: Partial<Room> = {}) =>
    Array.from({ length: n }, (_, i) => room(`r${i}`, extra));

  it.each<[number, boolean, boolean]>([
    [10, false, false],
    [11, false, true],
    [3, true, true],
    [0, false, false],
  ])('%i recent threads, more pages %s: "Show all" %s', (count, hasNextPage, showAll) => {
    const section = sidebarRecentThreads(many(count), new Set(), hasNextPage);
    expect(section.showAll).toBe(showAll);
    expect(section.rooms).toHaveLength(Math.min(count, 10));
  });

  it('leaves channels and starred rooms out of Recent Threads, starred out of Recent Channels', () => {
    const rooms = [room('c', { originalSystemKey: 'channels' }), room('s'), room('t')];
    expect(sidebarRecentThreads(rooms, new Set(['s']), false).rooms.map((r) => r.id)).toEqual([
      't',
    ]);
    // Twelve rooms of which two are starred: ten remain, so no "Show all".
    const channels = many(12, { originalSystemKey: 'channels' });
    expect(sidebarRecentChannels(channels, new Set(['r0', 'r1']), false)).toEqual({
      rooms: channels.slice(2),
      showAll: false,
    });
  });
});

describe('DM list', () => {
  const a = room('a', { isDm: true, updatedOn: at(1) });
  const b = room('b', { isDm: true, updatedOn: at(2) });
  const s = room('s', { isDm: true, updatedOn: at(3) });
  const x = room('x', { isDm: true, updatedOn: at(4) });
  const placeholder = room('n', { isDm: true, name: 'Untitled New Message', updatedOn: at(9) });
  const input = {
    all: [a, b, s, x, placeholder],
    starred: [s],
    archived: [x],
    external: [b],
    unread: { unreadMsgCountByChannel: { a: 1, x: 4 } },
  };

  it.each<[string, string[][]]>([
    [
      'all',
      [
        ['s', 'starred'],
        ['b', 'dms'],
        ['a', 'dms'],
      ],
    ],
    ['unread', [['a', 'dms']]],
    ['starred', [['s', 'starred']]],
    ['archived', [['x', 'archives']]],
    ['external', [['b', 'dms']]],
  ])('under %s', (chip, expected) => {
    expect(buildDmList({ chip, ...input }).map((r) => [r.room.id, r.sectionKey])).toEqual(expected);
  });
});
