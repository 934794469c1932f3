import type { NavBarItemKey } from '../core/navigation/navBarItems';
import { NAV_BADGE_MAX, navBadgeFor } from './navBadges';
import styles from './NavUnreadBadge.module.css';
import { useUnreadSummary } from './useUnreadSummary';

/** The unread badge of one navigation-bar item (put into the bar's badge slot). */
export function NavUnreadBadge({ itemKey }: { itemKey: NavBarItemKey }) {
  const badge = navBadgeFor(itemKey, useUnreadSummary());
  if (!badge) return null;
  if (badge.kind === 'dot') {
    return <span className={styles.dot} data-testid={`nav-badge-${itemKey}`} aria-hidden="true" />;
  }
  return (
    <span className={styles.count} data-testid={`nav-badge-${itemKey}`} aria-hidden="true">
      {badge.count > NAV_BADGE_MAX ? `${NAV_BADGE_MAX}+` : badge.count}
    </span>
  );
}
