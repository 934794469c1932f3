import {
  infiniteQueryOptions,
  queryOptions,
  type InfiniteData,
  type QueryClient,
  type QueryKey,
} from '@tanstack/react-query';
import { isStaleFromRestoreOnly } from '../../core/query';
import { RoomQueryKeys } from '../roomQueryKeys';
import type { ChannelsLayout, DmPage, ThreadPage } from '../roomRecords';
import { EDMFilter, type EThreadFilter, getChannelsLayout, getDMs, getThreads } from './layoutApi';

/** Rooms a list page asks for; a screen of rows with some to spare. */
export const LIST_PAGE_SIZE = 20;

/**
 * Whether the entry is being fetched because it was invalidated (a stream event, a write):
 * only then is the service told to skip its own cache. A first load, a next page, or the
 * refresh of an entry restored from the persisted cache is not.
 */
export function isRefetchAfterInvalidation(client: QueryClient, queryKey: QueryKey): boolean {
  return (
    client.getQueryState(queryKey)?.isInvalidated === true &&
    !isStaleFromRestoreOnly(client, queryKey)
  );
}

export function channelsLayoutQuery(workspaceId: string | null | undefined) {
  const id = workspaceId ?? '';
  return queryOptions({
    queryKey: RoomQueryKeys.channelsLayout(id),
    queryFn: ({ signal }) => getChannelsLayout(id, signal),
    enabled: id !== '',
    refetchOnWindowFocus: true,
  });
}

/** A list read page by page through `nextCursor`, the first page without one. */
function pagedListQuery<P extends { nextCursor?: string | null }>(
  queryKey: readonly ['room', string, string, string],
  enabled: boolean,
  fetchPage: (page: {
    cursor: string | null;
    forceRefresh: boolean;
    signal: AbortSignal;
  }) => Promise<P>,
) {
  return infiniteQueryOptions<
    P,
    Error,
    InfiniteData<P, string | null>,
    typeof queryKey,
    string | null
  >({
    queryKey,
    queryFn: ({ signal, pageParam, client }) =>
      fetchPage({
        cursor: pageParam,
        forceRefresh: isRefetchAfterInvalidation(client, queryKey),
        signal,
      }),
    initialPageParam: null,
    getNextPageParam: (last) => last.nextCursor ?? undefined,
    enabled,
    refetchOnWindowFocus: true,
  });
}

export function threadsQuery(workspaceId: string | null | undefined, filter: EThreadFilter) {
  const id = workspaceId ?? '';
  return pagedListQuery<ThreadPage>(RoomQueryKeys.threads(id, filter), id !== '', (page) =>
    getThreads({ filter, limit: LIST_PAGE_SIZE, ...page }),
  );
}

export function dmsQuery(
  workspaceId: string | null | undefined,
  filter: EDMFilter = EDMFilter.All,
) {
  const id = workspaceId ?? '';
  return pagedListQuery<DmPage>(RoomQueryKeys.dms(id, filter), id !== '', (page) =>
    getDMs({ filter, limit: LIST_PAGE_SIZE, ...page }),
  );
}

/** The section key a room is filed under in the cached layout; nothing before the layout loads. */
export function getRoomSectionKey(
  client: QueryClient,
  workspaceId: string | null | undefined,
  roomId: string,
): string | undefined {
  return findRoomSectionKey(
    client.getQueryData<ChannelsLayout>(RoomQueryKeys.channelsLayout(workspaceId)),
    roomId,
  );
}

/** The section key a room is filed under in a layout. */
export function findRoomSectionKey(
  layout: ChannelsLayout | null | undefined,
  roomId: string,
): string | undefined {
  const section = layout?.sections.find((s) => s.channels.some((room) => room.id === roomId));
  return section?.systemKey ?? undefined;
}

/**
 * What a "channel_layout_changed" event does: the layout of the named workspace (and of the
 * active one, when that is another) is fetched again and its thread lists are marked stale, so
 * their next fetch skips the service's cache.
 */
export async function invalidateChannelLayout(
  client: QueryClient,
  workspaceIds: readonly (string | null | undefined)[],
): Promise<void> {
  const ids = [...new Set(workspaceIds.filter((id): id is string => !!id))];
  await Promise.all(
    ids.flatMap((id) => [
      client.invalidateQueries({ queryKey: RoomQueryKeys.channelsLayout(id) }),
      client.invalidateQueries({ queryKey: RoomQueryKeys.threadsAllFilters(id) }),
      client.invalidateQueries({ queryKey: RoomQueryKeys.landingThread(id) }),
    ]),
  );
}
