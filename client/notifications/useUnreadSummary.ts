import { useQuery } from '@tanstack/react-query';
import { unreadSummaryQuery } from './notificationQueries';
import type { UnreadSummary } from './unreadSummary';

/**
 * The signed-in user's unread counters, or undefined until the first answer. Every badge and
 * room row reads them through here.
 */
export function useUnreadSummary(): UnreadSummary | undefined {
  return useQuery(unreadSummaryQuery()).data;
}
