import type { IconName } from '../ui/icons';
import {
  BOOKMARKS_ROUTE,
  COMPOSE_ROUTE,
  DMS_ROUTE,
  LIVE_ROUTE,
  NOTIFICATIONS_ROUTE,
  SETTINGS_ROUTE,
  THREADS_ROUTE,
} from './routes';

export type NavBarItemKey = 'compose' | 'threads' | 'dms' | 'n' | 'bookmarks' | 'settings' | 'live';

export interface NavBarItem {
  key: NavBarItemKey;
  /** English title, drawn until the tables arrive; `titleKey` (namespace "app") translates it. */
  title: string;
  titleKey: string;
  icon: IconName;
  route: string;
}

export const NAV_BAR_ITEMS: Readonly<Record<NavBarItemKey, NavBarItem>> = {
  compose: {
    key: 'compose',
    title: 'New',
    titleKey: 'navigation.new',
    icon: 'compose',
    route: `${COMPOSE_ROUTE}?compose=1`,
  },
  threads: {
    key: 'threads',
    title: 'Threads',
    titleKey: 'navigation.threads',
    icon: 'threads',
    route: THREADS_ROUTE,
  },
  dms: {
    key: 'dms',
    title: 'DMs',
    titleKey: 'navigation.dms',
    icon: 'message-dots-circle',
    route: DMS_ROUTE,
  },
  n: {
    key: 'n',
    title: 'Activities',
    titleKey: 'navigation.activities',
    icon: 'bell',
    route: NOTIFICATIONS_ROUTE,
  },
  bookmarks: {
    key: 'bookmarks',
    title: 'Bookmarks',
    titleKey: 'navigation.bookmarks',
    icon: 'bookmark',
    route: BOOKMARKS_ROUTE,
  },
  settings: {
    key: 'settings',
    title: 'Personal settings',
    titleKey: 'navigation.personalSettings',
    icon: 'settings',
    route: SETTINGS_ROUTE,
  },
  live: {
    key: 'live',
    title: 'Live Calls',
    titleKey: 'navigation.liveCalls',
    icon: 'video-recorder',
    route: LIVE_ROUTE,
  },
};

const WIDE_ORDER: readonly NavBarItemKey[] = [
  'compose',
  'threads',
  'dms',
  'n',
  'bookmarks',
  'live',
];
const SMALL_ORDER: readonly NavBarItemKey[] = [
  'threads',
  'dms',
  'compose',
  'n',
  'bookmarks',
  'settings',
];

/** At most this many items are tabs when the rest go into "More". */
export const MAX_NAV_TABS = 4;

export interface NavBarItemLists {
  all: NavBarItem[];
  tabs: NavBarItem[];
  more: NavBarItem[];
}

export function getNavBarItems({
  isSmallScreen,
  liveCallsEnabled,
}: {
  isSmallScreen: boolean;
  liveCallsEnabled: boolean;
}): NavBarItemLists {
  const all = (isSmallScreen ? SMALL_ORDER : WIDE_ORDER)
    .filter((key) => key !== 'live' || liveCallsEnabled)
    .map((key) => NAV_BAR_ITEMS[key]);
  if (all.length <= MAX_NAV_TABS) return { all, tabs: all, more: [] };
  return { all, tabs: all.slice(0, MAX_NAV_TABS), more: all.slice(MAX_NAV_TABS) };
}
