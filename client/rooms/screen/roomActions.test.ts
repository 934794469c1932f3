import { describe, expect, it } from 'vitest';
import { ERoomRole } from '../roomRoles';
import { getRoomMenuGroups, type RoomMenuInput } from './roomActions';
import { getRoomBack, showsRoomBack, type RoomBackInput } from './roomBack';

const DM = { isDm: true };
const CHANNEL = { isThread: false };
const THREAD = { isThread: true };

function menu(
  room: RoomMenuInput['room'],
  role: ERoomRole,
  extra: Partial<RoomMenuInput> = {},
): string {
  return getRoomMenuGroups({
    room: { ...room, ownershipLevel: role },
    sectionKey: null,
    canMarkRead: false,
    canSearch: true,
    canShare: true,
    panelActions: true,
    tasksEnabled: false,
    connectorsEnabled: true,
    ...extra,
  })
    .map((group) => group.join(' '))
    .join(' | ');
}

describe('room menu by kind and role', () => {
  it.each([
    ['DM', DM, ERoomRole.Member, {}, 'star archive | settings search files'],
    ['DM', DM, ERoomRole.Admin, {}, 'star archive | settings search files | delete'],
    [
      'DM',
      DM,
      ERoomRole.Owner,
      { sectionKey: 'starred' },
      'unstar | settings search files | delete',
    ],
    [
      'DM',
      DM,
      ERoomRole.Guest,
      { panelActions: false, canSearch: false },
      'star archive | settings',
    ],
    [
      'channel',
      CHANNEL,
      ERoomRole.Member,
      {},
      'rename star archive | settings search files sharing | leave',
    ],
    [
      'channel',
      CHANNEL,
      ERoomRole.Owner,
      { canMarkRead: true, tasksEnabled: true },
      'markRead | tasks runs | rename star archive | settings search files sharing | leave delete',
    ],
    [
      'channel row',
      CHANNEL,
      ERoomRole.Admin,
      { panelActions: false, tasksEnabled: true, sectionKey: 'archives' },
      'rename unarchive | settings search | leave delete',
    ],
    [
      'private thread',
      THREAD,
      ERoomRole.Owner,
      { sectionKey: 'private_threads' },
      'rename star archive | settings search files sharing connectors | delete',
    ],
    [
      'private thread',
      THREAD,
      ERoomRole.Member,
      { sectionKey: 'private_threads', connectorsEnabled: false },
      'rename star archive | settings search files sharing',
    ],
    [
      'starred private thread',
      { ...THREAD, originalSystemKey: 'private_threads' },
      ERoomRole.Guest,
      { sectionKey: 'starred', canShare: false },
      'rename unstar | settings search files connectors',
    ],
    [
      'shared thread',
      THREAD,
      ERoomRole.Member,
      { sectionKey: 'shared_threads' },
      'rename star archive | settings search files sharing | leave',
    ],
  ] as const)('%s as %s', (_name, room, role, extra, expected) => {
    expect(menu(room, role, extra)).toBe(expected);
  });
});

describe('room header back button', () => {
  const base: RoomBackInput = {
    pathname: '/r/x',
    search: new URLSearchParams(),
    canDismiss: false,
    activeFolder: null,
    activeThreadFilter: null,
    activeDMFilter: null,
  };
  it.each([
    [
      'search keeps its query and filter',
      { pathname: '/q/r/x', search: new URLSearchParams('q=plan&filter=f') },
      '/q?q=plan&filter=f&messageId=&threadRootId=&main=',
    ],
    ['notifications', { pathname: '/n/1/r/x' }, '/n'],
    ['bookmarks', { pathname: '/b/2/r/x' }, '/b'],
    ['live', { pathname: '/live/x' }, '/live'],
    [
      'DMs with the remembered filter',
      { pathname: '/d/x', activeDMFilter: 'unread' },
      '/d?filter=unread',
    ],
    ['DMs without one', { pathname: '/d/x' }, '/d'],
    [
      'threads folder with its filter',
      { activeFolder: 'threads', activeThreadFilter: 'shared' },
      '/r?filter=shared',
    ],
    [
      'a section folder',
      { activeFolder: 'private_threads', activeThreadFilter: 'shared' },
      '/r?filter=private',
    ],
    ['archives', { activeFolder: 'archives' }, '/r?filter=archived'],
    ['nothing remembered', {}, '/r'],
  ] as const)('%s', (_name, input, to) => {
    const back = getRoomBack({ ...base, ...input });
    expect(back).toMatchObject({ kind: 'navigate', to });
  });

  it('forgets the DM memory only when leaving a DM', () => {
    expect(getRoomBack({ ...base, pathname: '/d/x' })).toMatchObject({ clearDMMemory: true });
    expect(getRoomBack(base)).not.toHaveProperty('clearDMMemory');
  });

  it('dismisses a stacked screen on touch, except from search', () => {
    expect(getRoomBack({ ...base, canDismiss: true })).toEqual({ kind: 'dismiss' });
    expect(getRoomBack({ ...base, pathname: '/q/r/x', canDismiss: true }).kind).toBe('navigate');
  });

  it.each([
    ['/r/x', false, true],
    ['/d/x', false, true],
    ['/live/x', false, true],
    ['/n/1/r/x', false, false],
    ['/b/1/r/x', false, false],
    ['/n/1/r/x', true, true],
  ])('%s (small %s) shows back: %s', (path, small, shown) => {
    expect(showsRoomBack(path, small)).toBe(shown);
  });
});
