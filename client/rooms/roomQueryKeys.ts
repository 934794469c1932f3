/**
 * Query-cache keys of rooms. Every key starts with "room", and the keys of one room all start
 * with `room(roomId)`, so invalidating or removing that prefix reaches everything about it.
 */
export const RoomQueryKeys = {
  all: ['room'] as const,
  channelsLayout: (workspaceId: string | null | undefined) =>
    ['room', 'channelsLayout', workspaceId ?? ''] as const,
  repliesLayout: () => ['room', 'repliesLayout'] as const,
  dms: (workspaceId: string | null | undefined, filter: string) =>
    ['room', 'dms', workspaceId ?? '', filter] as const,
  /** Every DM filter of a workspace. */
  dmsAllFilters: (workspaceId: string | null | undefined) =>
    ['room', 'dms', workspaceId ?? ''] as const,
  threads: (workspaceId: string | null | undefined, filter: string) =>
    ['room', 'threads', workspaceId ?? '', filter] as const,
  /** Every thread filter of a workspace. */
  threadsAllFilters: (workspaceId: string | null | undefined) =>
    ['room', 'threads', workspaceId ?? ''] as const,
  room: (roomId: string) => ['room', 'room', roomId] as const,
  landingThread: (workspaceId: string | null | undefined) =>
    ['room', 'landingThread', workspaceId ?? ''] as const,
  landingDM: (workspaceId: string | null | undefined) =>
    ['room', 'landingDM', workspaceId ?? ''] as const,
  landingLive: (workspaceId: string | null | undefined) =>
    ['room', 'landingLive', workspaceId ?? ''] as const,
  liveChannels: (workspaceId: string | null | undefined) =>
    ['room', 'liveChannels', workspaceId ?? ''] as const,
  roomMeta: (roomId: string) => ['room', 'room', roomId, 'meta'] as const,
  roomMembers: (roomId: string) => ['room', 'room', roomId, 'members'] as const,
  roomMember: (roomId: string, userId: string) =>
    ['room', 'room', roomId, 'member', userId] as const,
  /** The key of a member lookup that lacks its room or person; it never fetches. */
  roomMemberDisabled: () => ['room', 'member', 'disabled'] as const,
  searchChannels: (query: string, channelType?: string | null) =>
    ['room', 'searchChannels', query, channelType || 'all'] as const,
  searchRoomMembers: (roomId: string, query: string) =>
    ['room', 'room', roomId, 'searchMembers', query] as const,
  searchRoomMentions: (
    roomId: string,
    workspaceId: string | null | undefined,
    query: string,
    limit: number,
  ) => ['room', 'room', roomId, 'searchMentions', workspaceId ?? '', query, limit] as const,
  canLeave: (roomId: string) => ['room', 'room', roomId, 'canLeave'] as const,
};

/** Whether a cache key is some room's meta entry. */
export function isRoomMetaKey(key: readonly unknown[]): boolean {
  return key[0] === 'room' && key[1] === 'room' && key.length === 4 && key[3] === 'meta';
}

/**
 * Entries that are never written to the persisted cache: answers that are cheap to ask again
 * and would only grow the stored copy (single members, searches).
 */
export const NOT_PERSISTED = { persist: false } as const;
