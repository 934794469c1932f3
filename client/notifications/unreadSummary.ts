/** The user's unread counters, as the unread-count request answers them. */
export interface UnreadSummary {
  unreadCountGlobal: number;
  unreadByChannel: Record<string, number>;
  unreadMsgCountByChannel: Record<string, number>;
  unreadMentionCountByChannel: Record<string, number>;
  unreadDmMsgCount: number;
  unreadThreadMsgCount: number;
  unreadThreadMentionCount: number;
}

/** Query-cache key of the unread summary. */
export const UNREAD_SUMMARY_KEY = ['notifications', 'unread-count'] as const;

function without(map: Record<string, number> | undefined, roomId: string) {
  if (!map || !Object.hasOwn(map, roomId)) return map;
  const { [roomId]: _dropped, ...rest } = map;
  return rest;
}

/**
 * The summary once a room counts as read: its per-room entries go, and the global count drops by
 * the room's notifications, never below zero. The totals per kind are left to the next answer,
 * since the summary does not say which kind the room is.
 */
export function withoutRoomUnread(summary: UnreadSummary, roomId: string): UnreadSummary {
  const roomCount = summary.unreadByChannel?.[roomId] ?? 0;
  return {
    ...summary,
    unreadCountGlobal: Math.max(0, (summary.unreadCountGlobal ?? 0) - roomCount),
    unreadByChannel: without(summary.unreadByChannel, roomId) ?? {},
    unreadMsgCountByChannel: without(summary.unreadMsgCountByChannel, roomId) ?? {},
    unreadMentionCountByChannel: without(summary.unreadMentionCountByChannel, roomId) ?? {},
  };
}
