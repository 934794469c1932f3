/** Query-cache keys of notifications. */
export const notificationsKeys = {
  all: ['notifications'] as const,
  /** The user's unread counters (the unread-count request). */
  unreadCount: () => ['notifications', 'unread-count'] as const,
};
