import type { IconName } from '../../core/ui/icons';
import type { Translate } from '../translate';
import { NEW_DM_NAME, type ChannelsLayout, type Room } from '../roomRecords';
import { ESectionSystemKey } from '../sections';
import { ERoomType, getRoomType } from '../roomTypes';
import { EDMFilter, EThreadFilter, WORKSPACE_TYPE_TEAM } from './layoutApi';

/** Folders of the thread folder list besides the section keys. */
export const FOLDER_THREADS = 'threads';
export const FOLDER_DMS = 'dms';
export const FOLDER_RECENTS = 'recents';

/** Folder keys and their English titles (rooms namespace, key folders.<key>). */
export const FOLDER_TITLES: Readonly<Record<string, string>> = {
  private_threads: 'Private Threads',
  shared_threads: 'Shared Threads',
  external_threads: 'External Threads',
  channels: 'Channels',
  starred: 'Starred',
  archives: 'Archives',
  dms: 'Messages',
  external_dms: 'External Connections',
  threads_shared_by_me: 'Threads Shared By Me',
  threads_shared_with_me: 'Threads Shared With Me',
  recents: 'Recents',
  threads: 'Threads',
};

export function getFolderTitle(t: Translate, folder: string): string {
  const fallback = FOLDER_TITLES[folder];
  return fallback ? t(`rooms:folders.${folder}`, { defaultValue: fallback }) : folder;
}

/** Chips of the thread folder list, in the order shown. */
export enum EThreadChip {
  All = 'all',
  Unread = 'unread',
  Starred = 'starred',
  Channels = 'channels',
  Private = 'private',
  Shared = 'shared',
  External = 'external',
  Archived = 'archived',
}

const TEAM_ONLY_THREAD_CHIPS: readonly string[] = [EThreadChip.Channels, EThreadChip.External];

export function isTeamWorkspace(workspaceType: string | null | undefined): boolean {
  return (workspaceType || WORKSPACE_TYPE_TEAM) === WORKSPACE_TYPE_TEAM;
}

export function visibleThreadChips(workspaceType: string | null | undefined): EThreadChip[] {
  const team = isTeamWorkspace(workspaceType);
  return Object.values(EThreadChip).filter(
    (chip) => team || !TEAM_ONLY_THREAD_CHIPS.includes(chip),
  );
}

/** The route's filter when it is a shown chip, else all. */
export function activeChip<C extends string>(
  param: string | null | undefined,
  shown: readonly C[],
): C {
  return param && (shown as readonly string[]).includes(param) ? (param as C) : (shown[0] as C);
}

/** DM chips, in the order shown. */
export enum EDMChip {
  All = 'all',
  Unread = 'unread',
  Starred = 'starred',
  External = 'external',
  Archived = 'archived',
}

export function visibleDmChips(workspaceType: string | null | undefined): EDMChip[] {
  const team = isTeamWorkspace(workspaceType);
  return Object.values(EDMChip).filter((chip) => team || chip !== EDMChip.External);
}

const SECTION_REQUEST_FILTER: Readonly<Record<string, EThreadFilter>> = {
  private_threads: EThreadFilter.Private,
  shared_threads: EThreadFilter.Shared,
  external_threads: EThreadFilter.External,
  channels: EThreadFilter.Channels,
};

const PASSING_CHIPS: readonly string[] = [
  EThreadChip.Private,
  EThreadChip.Shared,
  EThreadChip.External,
  EThreadChip.Channels,
];

/** The thread list a folder reads under a chip. */
export function threadRequestFilter(folder: string, chip: string): EThreadFilter {
  if (folder === FOLDER_THREADS) {
    return PASSING_CHIPS.includes(chip) ? (chip as EThreadFilter) : EThreadFilter.All;
  }
  return SECTION_REQUEST_FILTER[folder] ?? EThreadFilter.All;
}

/** The DM list a chip reads; unread reads all. */
export function dmRequestFilter(chip: string): EDMFilter {
  switch (chip) {
    case EDMChip.Starred:
      return EDMFilter.Starred;
    case EDMChip.Archived:
      return EDMFilter.Archived;
    case EDMChip.External:
      return EDMFilter.External;
    default:
      return EDMFilter.All;
  }
}

/** The section key whose icon a room row shows: Starred and Archives map back to its own section. */
export function getIconSystemKey(
  room: Pick<Room, 'isDm' | 'originalSystemKey'>,
  sectionKey: string | null | undefined,
): string | null {
  if (sectionKey === ESectionSystemKey.Starred || sectionKey === ESectionSystemKey.Archives) {
    if (room.isDm) return room.originalSystemKey || ESectionSystemKey.Dms;
    return room.originalSystemKey || sectionKey;
  }
  return sectionKey || room.originalSystemKey || null;
}

export interface RoomIcon {
  icon: IconName;
  /** English label (rooms namespace, key icons.<label>). */
  label: string;
}

const SECTION_ICONS: Readonly<Record<string, RoomIcon>> = {
  private_threads: { icon: 'lock', label: 'Private' },
  shared_threads: { icon: 'share', label: 'Shared' },
  external_threads: { icon: 'export', label: 'External' },
  channels: { icon: 'hash', label: 'Channel' },
  dms: { icon: 'message-dots-circle', label: 'Message' },
  external_dms: { icon: 'export', label: 'External Message' },
  starred: { icon: 'star', label: 'Starred' },
  archives: { icon: 'archive', label: 'Archived' },
};

const THREAD_ICON: RoomIcon = { icon: 'threads', label: 'Thread' };

const KIND_ICONS: Readonly<Record<ERoomType, RoomIcon>> = {
  [ERoomType.Channel]: SECTION_ICONS.channels!,
  [ERoomType.Thread]: THREAD_ICON,
  [ERoomType.DirectMessage]: SECTION_ICONS.dms!,
  [ERoomType.Live]: { icon: 'video-recorder', label: 'Live' },
};

export function getRoomIcon(room: Room, sectionKey: string | null | undefined): RoomIcon {
  const key = getIconSystemKey(room, sectionKey);
  if (!key)
    return room.isLive
      ? KIND_ICONS[ERoomType.Live]
      : (KIND_ICONS[getRoomType(room)] ?? THREAD_ICON);
  return SECTION_ICONS[key] ?? THREAD_ICON;
}

/** Rooms of the layout's section with that key that are not DMs. */
export function layoutSectionRooms(
  layout: ChannelsLayout | null | undefined,
  key: ESectionSystemKey,
): Room[] {
  const section = layout?.sections.find((s) => s.systemKey === key);
  return (section?.channels ?? []).filter((room) => !room.isDm);
}

export interface ListedRoom {
  room: Room;
  sectionKey: string | null;
}

export interface UnreadCounts {
  unreadMsgCountByChannel?: Record<string, number> | null;
  unreadMentionCountByChannel?: Record<string, number> | null;
  unreadByChannel?: Record<string, number> | null;
}

export function roomUnread(summary: UnreadCounts | null | undefined, roomId: string) {
  const messages = summary?.unreadMsgCountByChannel?.[roomId] ?? 0;
  const mentions = summary?.unreadMentionCountByChannel?.[roomId] ?? 0;
  return { messages, mentions, any: messages > 0 || mentions > 0 };
}

function time(room: Room): number {
  const t = Date.parse(room.updatedOn ?? '');
  return Number.isNaN(t) ? 0 : t;
}

/** Newest change first; rooms without a time go last, in their given order. */
export function byUpdatedNewestFirst<T extends { room: Room }>(entries: T[]): T[] {
  return entries
    .map((entry, index) => ({ entry, index, t: time(entry.room) }))
    .sort((a, b) => b.t - a.t || a.index - b.index)
    .map(({ entry }) => entry);
}

const STARRED_BY_FILTER: Readonly<Record<string, string>> = {
  private: ESectionSystemKey.PrivateThreads,
  shared: ESectionSystemKey.SharedThreads,
  external: ESectionSystemKey.ExternalThreads,
  channels: ESectionSystemKey.Channels,
};

export interface ThreadFolderInput {
  folder: string;
  chip: string;
  threadRooms: readonly Room[];
  layout: ChannelsLayout | null | undefined;
  unread: UnreadCounts | null | undefined;
}

/** The rows of the thread folder list, newest change first, each room once. */
export function buildThreadFolderList({
  folder,
  chip,
  threadRooms,
  layout,
  unread,
}: ThreadFolderInput): ListedRoom[] {
  const starred = layoutSectionRooms(layout, ESectionSystemKey.Starred);
  const archived = layoutSectionRooms(layout, ESectionSystemKey.Archives);
  const starredRows = () =>
    starred.map((room) => ({
      room,
      sectionKey: room.originalSystemKey || ESectionSystemKey.Starred,
    }));
  const archivedRows = () =>
    archived.map((room) => ({ room, sectionKey: ESectionSystemKey.Archives as string }));
  const own = (room: Room): ListedRoom => ({ room, sectionKey: room.systemKey ?? null });
  const plus = (extra: readonly Room[]) => {
    const ids = new Set(threadRooms.map((room) => room.id));
    return [...threadRooms.map(own), ...extra.filter((room) => !ids.has(room.id)).map(own)];
  };

  let rows: ListedRoom[];
  if (folder === FOLDER_RECENTS) {
    rows = threadRooms.map((room) => ({ room, sectionKey: room.originalSystemKey ?? null }));
  } else if (folder === ESectionSystemKey.Starred) {
    rows = starredRows();
  } else if (folder === ESectionSystemKey.Archives) {
    rows = archivedRows();
  } else if (folder !== FOLDER_THREADS) {
    rows = threadRooms.map(own);
  } else if (chip === EThreadChip.Starred) {
    rows = starredRows();
  } else if (chip === EThreadChip.Archived) {
    rows = archivedRows();
  } else if (STARRED_BY_FILTER[chip]) {
    rows = plus(starred.filter((room) => room.originalSystemKey === STARRED_BY_FILTER[chip]));
  } else {
    rows = plus(starred);
    if (chip === EThreadChip.Unread)
      rows = rows.filter(({ room }) => roomUnread(unread, room.id).any);
  }
  return byUpdatedNewestFirst(rows);
}

/** Whether a folder pages in more rooms as the list end comes near. */
export function folderPagesIn(folder: string, chip: string): boolean {
  if (folder === ESectionSystemKey.Starred || folder === ESectionSystemKey.Archives) return false;
  if (folder !== FOLDER_THREADS) return true;
  return chip !== EThreadChip.Starred && chip !== EThreadChip.Archived;
}

/** Sidebar sections show this many rooms before "Show all". */
export const SIDEBAR_SECTION_SIZE = 10;

export interface SidebarSection {
  rooms: Room[];
  showAll: boolean;
}

function capped(rooms: Room[], hasNextPage: boolean): SidebarSection {
  return {
    rooms: rooms.slice(0, SIDEBAR_SECTION_SIZE),
    showAll: rooms.length > SIDEBAR_SECTION_SIZE || hasNextPage,
  };
}

/** The sidebar's Starred section: starred rooms that are not DMs. */
export function sidebarStarred(starred: readonly Room[]): Room[] {
  return starred.filter((room) => !room.isDm);
}

export function sidebarRecentThreads(
  all: readonly Room[],
  starredIds: ReadonlySet<string>,
  hasNextPage: boolean,
): SidebarSection {
  return capped(
    all.filter(
      (room) => room.originalSystemKey !== ESectionSystemKey.Channels && !starredIds.has(room.id),
    ),
    hasNextPage,
  );
}

export function sidebarRecentChannels(
  channels: readonly Room[],
  starredIds: ReadonlySet<string>,
  hasNextPage: boolean,
): SidebarSection {
  return capped(
    channels.filter((room) => !starredIds.has(room.id)),
    hasNextPage,
  );
}

/**
 * Under the unread filter a screen of rows should fill: one more page is asked while the content
 * is no taller than the visible area, more pages exist and none is on its way.
 */
export function shouldFillUnread(input: {
  chip: string;
  contentHeight: number;
  visibleHeight: number;
  hasNextPage: boolean;
  isFetchingNextPage: boolean;
}): boolean {
  return (
    input.chip === 'unread' &&
    input.hasNextPage &&
    !input.isFetchingNextPage &&
    input.contentHeight <= input.visibleHeight
  );
}

export interface DmListInput {
  chip: string;
  all: readonly Room[];
  starred: readonly Room[];
  archived: readonly Room[];
  external: readonly Room[];
  unread: UnreadCounts | null | undefined;
}

/** The rows of the DM list, newest change first. */
export function buildDmList({
  chip,
  all,
  starred,
  archived,
  external,
  unread,
}: DmListInput): ListedRoom[] {
  const starredIds = new Set(starred.map((room) => room.id));
  const archivedIds = new Set(archived.map((room) => room.id));
  const sectionOf = (room: Room): string => {
    if (chip === EDMChip.Starred) return ESectionSystemKey.Starred;
    if (chip === EDMChip.Archived) return ESectionSystemKey.Archives;
    if (starredIds.has(room.id)) return ESectionSystemKey.Starred;
    if (archivedIds.has(room.id)) return ESectionSystemKey.Archives;
    return ESectionSystemKey.Dms;
  };
  const plain = all.filter((room) => !starredIds.has(room.id) && !archivedIds.has(room.id));
  let rooms: readonly Room[];
  switch (chip) {
    case EDMChip.Starred:
      rooms = starred;
      break;
    case EDMChip.External:
      rooms = external;
      break;
    case EDMChip.Archived:
      rooms = archived;
      break;
    case EDMChip.Unread:
      rooms = [...plain, ...starred].filter(
        (room) =>
          roomUnread(unread, room.id).messages > 0 || (unread?.unreadByChannel?.[room.id] ?? 0) > 0,
      );
      break;
    default:
      rooms = [...plain, ...starred];
  }
  const seen = new Set<string>();
  const rows = rooms
    .filter((room) => room.name !== NEW_DM_NAME)
    .filter((room) => !seen.has(room.id) && seen.add(room.id) !== undefined)
    .map((room) => ({ room, sectionKey: sectionOf(room) }));
  return byUpdatedNewestFirst(rows);
}

/** Local search: the shown rooms whose name, display name or preview holds the text. */
export function localMatches(rows: readonly ListedRoom[], text: string): ListedRoom[] {
  const needle = text.trim().toLowerCase();
  if (!needle) return [];
  return rows.filter(({ room }) =>
    [room.name, room.displayName, room.lastMessagePreview].some((field) =>
      (field ?? '').toLowerCase().includes(needle),
    ),
  );
}
