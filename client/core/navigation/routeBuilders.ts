import {
  ALL_REPLIES_ROUTE,
  BOOKMARKS_ROUTE,
  DMS_ROUTE,
  ERoomMain,
  ERoomTab,
  NOTIFICATIONS_ROUTE,
  SEARCH_ROUTE,
  THREADS_ROUTE,
  type ERoomPanel,
} from './routes';
import { encodeSearchFilter, type SearchFilter } from './searchFilter';

export type QueryValue = string | readonly string[] | null | undefined;

/**
 * Query text from pairs, in the order given: an empty value is still written ("messageId="),
 * arrays repeat the key, and only absent values (undefined or null) are left out.
 */
export function buildQuery(pairs: ReadonlyArray<readonly [string, QueryValue]>): string {
  const parts: string[] = [];
  for (const [key, value] of pairs) {
    if (value == null) continue;
    const values = typeof value === 'string' ? [value] : value;
    for (const one of values) parts.push(`${encodeURIComponent(key)}=${encodeURIComponent(one)}`);
  }
  return parts.join('&');
}

function withQuery(path: string, pairs: ReadonlyArray<readonly [string, QueryValue]>): string {
  const query = buildQuery(pairs);
  return query ? `${path}?${query}` : path;
}

// Ids become one path segment each: an id holding "/", "?" or "#" must not reshape the route.
const segment = encodeURIComponent;

export function getRoomPath(roomId: string, tab: ERoomTab = ERoomTab.Threads): string {
  return `/${tab}/${segment(roomId)}`;
}

export interface RoomRouteOptions {
  messageId?: string;
  threadRootId?: string;
  main?: ERoomMain;
  panel?: ERoomPanel;
  hint?: string;
}

export function getRoomRoute(
  roomId: string,
  tab: ERoomTab = ERoomTab.Threads,
  options: RoomRouteOptions = {},
): string {
  return `${getRoomPath(roomId, tab)}?${buildQuery([
    ['messageId', options.messageId ?? ''],
    ['threadRootId', options.threadRootId ?? ''],
    ['main', options.main ?? ''],
    ['panel', options.panel],
    ['hint', options.hint],
  ])}`;
}

export function getRoomRouteForType(
  roomId: string,
  isDM: boolean,
  options: RoomRouteOptions = {},
): string {
  return getRoomRoute(roomId, isDM ? ERoomTab.DMs : ERoomTab.Threads, options);
}

export interface MessageTarget {
  messageId?: string | null;
  threadRootId?: string | null;
}

/**
 * The query of a message opened in its room: a reply (thread root other than the message) opens
 * in the replies view with its root, anything else in the channel.
 */
function messageQuery({ messageId, threadRootId }: MessageTarget): string {
  if (messageId == null && threadRootId == null) return '';
  const isReply = threadRootId != null && threadRootId !== messageId;
  return `?${buildQuery([
    ['messageId', messageId],
    ['threadRootId', isReply ? threadRootId : undefined],
    ['main', isReply ? ERoomMain.Replies : ERoomMain.Channel],
  ])}`;
}

export function getNotificationRoute(
  notificationId: string,
  target: MessageTarget & { roomId?: string | null },
): string {
  if (!target.roomId) return '/';
  return `${NOTIFICATIONS_ROUTE}/${segment(notificationId)}/r/${segment(target.roomId)}${messageQuery(target)}`;
}

export function getBookmarkRoute(
  bookmarkId: string,
  target: MessageTarget & { roomId: string },
): string {
  return `${BOOKMARKS_ROUTE}/${segment(bookmarkId)}/r/${segment(target.roomId)}${messageQuery(target)}`;
}

export function getAllRepliesThreadRoute(
  roomId: string,
  threadRootId: string,
  extra: Readonly<Record<string, QueryValue>> = {},
): string {
  return `${ALL_REPLIES_ROUTE}/r/${segment(roomId)}?${buildQuery([
    ['main', ERoomMain.Replies],
    ['threadRootId', threadRootId],
    ...Object.entries(extra),
  ])}`;
}

export interface SearchRouteInput {
  query?: string;
  /** A filter object, or one already encoded with `encodeSearchFilter`. */
  filter?: SearchFilter | string | null;
}

function filterText(filter: SearchFilter | string | null | undefined): string {
  if (typeof filter === 'string') return filter;
  return encodeSearchFilter(filter) ?? '';
}

export function getSearchRoute({ query, filter }: SearchRouteInput = {}): string {
  return `${SEARCH_ROUTE}?${buildQuery([
    ['q', (query ?? '').trim()],
    ['filter', filterText(filter)],
    ['messageId', ''],
    ['threadRootId', ''],
    ['main', ''],
  ])}`;
}

export interface SearchRoomRouteInput extends SearchRouteInput {
  roomId: string;
  messageId?: string;
  threadRootId?: string;
}

export function getSearchRoomRoute({
  roomId,
  query,
  filter,
  messageId,
  threadRootId,
}: SearchRoomRouteInput): string {
  const isReply = !!messageId && !!threadRootId && messageId !== threadRootId;
  return `${SEARCH_ROUTE}/r/${segment(roomId)}?${buildQuery([
    ['q', (query ?? '').trim()],
    ['filter', filterText(filter)],
    ['messageId', messageId ?? ''],
    ['threadRootId', isReply ? threadRootId : undefined],
    ['main', isReply ? ERoomMain.Replies : ''],
  ])}`;
}

function filteredList(base: string, filter: string): string {
  return filter === 'all' ? base : withQuery(base, [['filter', filter]]);
}

export function getThreadsRoute(filter = 'all'): string {
  return filteredList(THREADS_ROUTE, filter);
}

export function getDMsRoute(filter = 'all'): string {
  return filteredList(DMS_ROUTE, filter);
}

const SECTION_FILTERS: Readonly<Record<string, string>> = {
  starred: 'starred',
  private_threads: 'private',
  shared_threads: 'shared',
  external_threads: 'external',
  channels: 'channels',
  archives: 'archived',
};

/** The threads list narrowed to a channel-layout section; unknown sections give the whole list. */
export function getThreadsRouteFromSection(section?: string | null): string {
  const filter = section != null && Object.hasOwn(SECTION_FILTERS, section);
  return filter ? getThreadsRoute(SECTION_FILTERS[section]) : THREADS_ROUTE;
}
