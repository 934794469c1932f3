/** What one page list of the feed is filtered by. */
export interface NotificationListParams {
  types?: readonly string[];
  isRead?: boolean;
}

/** Query-cache keys of notifications. */
export const notificationsKeys = {
  all: ['notifications'] as const,
  /** One tab's paged feed. */
  list: (params: NotificationListParams) => ['notifications', 'list', params] as const,
  /** The user's unread counters (the unread-count request). */
  unreadCount: () => ['notifications', 'unread-count'] as const,
};
