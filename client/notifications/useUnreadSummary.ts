import { useQuery } from '@tanstack/react-query';
import { notificationsKeys } from './notificationsKeys';
import type { UnreadSummary } from './unreadSummary';

/**
 * The signed-in user's unread counters, or undefined until they are known. Reads the cached
 * summary only; the request itself is the notification feed's.
 */
export function useUnreadSummary(): UnreadSummary | undefined {
  return useQuery<UnreadSummary>({
    queryKey: notificationsKeys.unreadCount(),
    queryFn: () => Promise.reject(new Error('The unread summary is not requested here')),
    enabled: false,
  }).data;
}
