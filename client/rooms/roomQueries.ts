import { queryOptions, useQueries, useQuery } from '@tanstack/react-query';
import { copyMembersToProfiles } from './memberProfiles';
import { roomMemberLoader } from './memberLoader';
import { NOT_PERSISTED, RoomQueryKeys } from './roomQueryKeys';
import type { RoomMember } from './roomRecords';
import {
  canLeaveRoom,
  getRoomMeta,
  getRoomMembers,
  SEARCH_CHANNELS_LIMIT,
  SEARCH_ROOM_MENTIONS_LIMIT,
  searchChannels,
  searchRoomMentions,
} from './roomsApi';

/** Member lists change rarely and every change made here refreshes them. */
export const ROOM_MEMBERS_STALE_MS = 300_000;

export function roomMetaQuery(roomId: string | null | undefined) {
  const id = roomId ?? '';
  return queryOptions({
    queryKey: RoomQueryKeys.roomMeta(id),
    queryFn: ({ signal }) => getRoomMeta(id, signal),
    enabled: id !== '',
  });
}

export function roomMembersQuery(roomId: string | null | undefined) {
  const id = roomId ?? '';
  return queryOptions({
    queryKey: RoomQueryKeys.roomMembers(id),
    queryFn: async ({ signal, client }) => {
      const members = await getRoomMembers(id, signal);
      copyMembersToProfiles(client, members);
      return members;
    },
    staleTime: ROOM_MEMBERS_STALE_MS,
    enabled: id !== '',
  });
}

/**
 * One member through the batching loader; null when the person is not in the room. Without a
 * room or a person the lookup sits on a fixed key that never fetches.
 */
export function roomMemberQuery(
  roomId: string | null | undefined,
  userId: string | null | undefined,
) {
  if (!roomId || !userId) {
    return queryOptions<RoomMember | null>({
      queryKey: RoomQueryKeys.roomMemberDisabled(),
      queryFn: () => null,
      initialData: null,
      enabled: false,
      meta: NOT_PERSISTED,
    });
  }
  return queryOptions<RoomMember | null>({
    queryKey: RoomQueryKeys.roomMember(roomId, userId),
    queryFn: async ({ client }) => {
      const member = await roomMemberLoader.load(roomId, userId);
      copyMembersToProfiles(client, [member]);
      return member;
    },
    staleTime: ROOM_MEMBERS_STALE_MS,
    meta: NOT_PERSISTED,
  });
}

/** Lookups for several people; repeated and empty ids are asked once or not at all. */
export function roomMembersByIdsQueries(
  roomId: string | null | undefined,
  userIds: readonly string[],
) {
  return [...new Set(userIds.filter(Boolean))].map((userId) => roomMemberQuery(roomId, userId));
}

export function canLeaveQuery(roomId: string | null | undefined) {
  const id = roomId ?? '';
  return queryOptions({
    queryKey: RoomQueryKeys.canLeave(id),
    queryFn: ({ signal }) => canLeaveRoom(id, signal),
    enabled: id !== '',
  });
}

/** Rooms whose name matches a typed text; nothing is asked for an empty text. */
export function searchChannelsQuery(query: string, channelType?: string | null) {
  const q = query.trim();
  return queryOptions({
    queryKey: RoomQueryKeys.searchChannels(q, channelType),
    queryFn: ({ signal }) =>
      searchChannels(
        { q, limit: SEARCH_CHANNELS_LIMIT, channelType: channelType ?? undefined },
        signal,
      ),
    enabled: q !== '',
    meta: NOT_PERSISTED,
  });
}

export function searchRoomMentionsQuery(
  roomId: string | null | undefined,
  workspaceId: string | null | undefined,
  query: string,
  limit = SEARCH_ROOM_MENTIONS_LIMIT,
) {
  const q = query.trim();
  const id = roomId ?? '';
  return queryOptions({
    queryKey: RoomQueryKeys.searchRoomMentions(id, workspaceId, q, limit),
    queryFn: ({ signal }) =>
      searchRoomMentions(id, { workspaceId: workspaceId ?? undefined, q, limit }, signal),
    enabled: id !== '' && !!workspaceId,
    meta: NOT_PERSISTED,
  });
}

export const useRoomMeta = (roomId: string | null | undefined) => useQuery(roomMetaQuery(roomId));
export const useRoomMembers = (roomId: string | null | undefined) =>
  useQuery(roomMembersQuery(roomId));
export const useRoomMember = (
  roomId: string | null | undefined,
  userId: string | null | undefined,
) => useQuery(roomMemberQuery(roomId, userId));
export const useRoomMembersByIds = (
  roomId: string | null | undefined,
  userIds: readonly string[],
) => useQueries({ queries: roomMembersByIdsQueries(roomId, userIds) });
export const useCanLeaveRoom = (roomId: string | null | undefined) =>
  useQuery(canLeaveQuery(roomId));
export const useSearchChannels = (query: string, channelType?: string | null) =>
  useQuery(searchChannelsQuery(query, channelType));
export const useSearchRoomMentions = (
  roomId: string | null | undefined,
  workspaceId: string | null | undefined,
  query: string,
  limit?: number,
) => useQuery(searchRoomMentionsQuery(roomId, workspaceId, query, limit));
