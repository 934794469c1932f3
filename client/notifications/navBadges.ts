import type { UnreadSummary } from './unreadSummary';

export type NavBadgeState = { kind: 'count'; count: number } | { kind: 'dot' } | null;

/** Counts above this show as "99+". */
export const NAV_BADGE_MAX = 99;

/** What a navigation-bar item shows for the user's unread counters. */
export function navBadgeFor(itemKey: string, summary: UnreadSummary | undefined): NavBadgeState {
  if (!summary) return null;
  switch (itemKey) {
    case 'dms':
      return summary.unreadDmMsgCount > 0
        ? { kind: 'count', count: summary.unreadDmMsgCount }
        : null;
    case 'threads':
      if (summary.unreadThreadMentionCount > 0) {
        return { kind: 'count', count: summary.unreadThreadMentionCount };
      }
      return summary.unreadThreadMsgCount > 0 ? { kind: 'dot' } : null;
    case 'n':
      return summary.unreadCountGlobal > 0 ? { kind: 'dot' } : null;
    default:
      return null;
  }
}
