import { infiniteQueryOptions, queryOptions } from '@tanstack/react-query';
import { getNotifications, getUnreadCount, type NotificationsPage } from './notificationsApi';
import { notificationsKeys, type NotificationListParams } from './notificationsKeys';
import type { ENotificationType, NotificationRecord } from './notificationTypes';

/** The stream and the writes refresh the summary; it goes stale on its own only after this. */
export const UNREAD_SUMMARY_STALE_MS = 300_000;

export function unreadSummaryQuery() {
  return queryOptions({
    queryKey: notificationsKeys.unreadCount(),
    queryFn: ({ signal }) => getUnreadCount(signal),
    staleTime: UNREAD_SUMMARY_STALE_MS,
    refetchOnWindowFocus: false,
  });
}

/** Pages of one tab's feed, flattened; a notification that moved to a later page shows once. */
export function flattenNotifications(pages: readonly NotificationsPage[] | undefined) {
  const seen = new Set<string>();
  const out: NotificationRecord[] = [];
  for (const page of pages ?? []) {
    for (const n of page.notifications ?? []) {
      if (seen.has(n.id)) continue;
      seen.add(n.id);
      out.push(n);
    }
  }
  return out;
}

export function notificationsFeedQuery(params: NotificationListParams) {
  return infiniteQueryOptions({
    queryKey: notificationsKeys.list(params),
    queryFn: ({ pageParam, signal }) =>
      getNotifications(
        {
          types: params.types as ENotificationType[] | undefined,
          isRead: params.isRead,
          offset: pageParam,
        },
        signal,
      ),
    initialPageParam: 0,
    getNextPageParam: (last) => last.nextOffset ?? undefined,
  });
}
