import { notifyManager, type QueryClient, type QueryKey } from '@tanstack/react-query';
import { RoomQueryKeys } from './roomQueryKeys';
import type { ChannelsLayout, DmPage, PagedList, Room, ThreadPage } from './roomRecords';

/** A change to one room record: fields to set, or a function giving the new record. */
export type RoomPatch = Partial<Room> | ((room: Room) => Room);

/** A cache entry as it was before a patch, for putting it back. */
export interface SavedEntry {
  queryKey: QueryKey;
  data: unknown;
}

function apply(room: Room, patch: RoomPatch): Room {
  return typeof patch === 'function' ? patch(room) : { ...room, ...patch };
}

/** The list with the room patched, or the very same list when it does not hold the room. */
function patchRooms(rooms: Room[] | undefined, roomId: string, patch: RoomPatch) {
  if (!rooms) return rooms;
  const index = rooms.findIndex((room) => room.id === roomId);
  if (index < 0) return rooms;
  const next = rooms.slice();
  // A room is in a list once; the rest of the list keeps its records.
  next[index] = apply(rooms[index]!, patch);
  return next;
}

function patchLayout(layout: ChannelsLayout, roomId: string, patch: RoomPatch): ChannelsLayout {
  let changed = false;
  const sections = layout.sections.map((section) => {
    const channels = patchRooms(section.channels, roomId, patch);
    if (channels === section.channels) return section;
    changed = true;
    return { ...section, channels: channels! };
  });
  return changed ? { ...layout, sections } : layout;
}

function patchPages<P extends ThreadPage | DmPage>(
  list: PagedList<P>,
  field: 'channels' | 'dms',
  roomId: string,
  patch: RoomPatch,
): PagedList<P> {
  let changed = false;
  const pages = list.pages.map((page) => {
    const rooms = (page as Record<typeof field, Room[] | undefined>)[field];
    const next = patchRooms(rooms, roomId, patch);
    if (next === rooms) return page;
    changed = true;
    return { ...page, [field]: next };
  });
  // Paging parameters stay as they are, so the next page is asked for with the same cursor.
  return changed ? { ...list, pages } : list;
}

export interface RoomListScope {
  /** One workspace's lists; all workspaces' when null or absent. */
  workspaceId?: string | null;
  layout?: boolean;
  threads?: boolean;
  dms?: boolean;
}

type Patcher = (data: unknown, roomId: string, patch: RoomPatch) => unknown;

const isLayout = (data: unknown): data is ChannelsLayout =>
  typeof data === 'object' && data !== null && Array.isArray((data as ChannelsLayout).sections);
const isPaged = (data: unknown): data is PagedList<ThreadPage | DmPage> =>
  typeof data === 'object' && data !== null && Array.isArray((data as PagedList<unknown>).pages);

function listsInScope(scope: RoomListScope): [QueryKey, Patcher][] {
  const ws = scope.workspaceId;
  const prefix = (kind: string, key: (id: string) => QueryKey): QueryKey =>
    ws ? key(ws) : ['room', kind];
  const lists: [QueryKey, Patcher][] = [];
  if (scope.layout !== false) {
    lists.push([
      prefix('channelsLayout', RoomQueryKeys.channelsLayout),
      (data, id, patch) => (isLayout(data) ? patchLayout(data, id, patch) : data),
    ]);
  }
  if (scope.threads !== false) {
    lists.push([
      prefix('threads', RoomQueryKeys.threadsAllFilters),
      (data, id, patch) => (isPaged(data) ? patchPages(data, 'channels', id, patch) : data),
    ]);
  }
  if (scope.dms !== false) {
    lists.push([
      prefix('dms', RoomQueryKeys.dmsAllFilters),
      (data, id, patch) => (isPaged(data) ? patchPages(data, 'dms', id, patch) : data),
    ]);
  }
  return lists;
}

/**
 * Patches one room wherever the room lists in scope hold it: every section of the channel
 * layout, every page of every thread and DM filter. Entries that do not hold the room, and
 * pages and sections without it, keep their identity, so nothing redraws for them. Resolves to
 * the entries as they were, for `restoreEntries`.
 */
export function patchRoomInLists(
  client: QueryClient,
  scope: RoomListScope,
  roomId: string,
  patch: RoomPatch,
): SavedEntry[] {
  const saved: SavedEntry[] = [];
  notifyManager.batch(() => {
    for (const [prefix, patcher] of listsInScope(scope)) {
      for (const [queryKey, data] of client.getQueriesData({ queryKey: prefix })) {
        if (data === undefined) continue;
        const next = patcher(data, roomId, patch);
        if (next === data) continue;
        saved.push({ queryKey, data });
        client.setQueryData(queryKey, next);
      }
    }
  });
  return saved;
}

/** Puts entries back as they were saved. */
export function restoreEntries(client: QueryClient, saved: readonly SavedEntry[]): void {
  notifyManager.batch(() => {
    for (const { queryKey, data } of saved) client.setQueryData(queryKey, data);
  });
}

/** Saves one entry (when it holds data) and replaces it. */
export function replaceEntry<T>(
  client: QueryClient,
  queryKey: QueryKey,
  update: (data: T) => T,
): SavedEntry[] {
  const data = client.getQueryData<T>(queryKey);
  if (data === undefined) return [];
  client.setQueryData(queryKey, update(data));
  return [{ queryKey, data }];
}
