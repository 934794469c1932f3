import {
  getDMsRoute,
  getSearchRoute,
  getThreadsRoute,
  getThreadsRouteFromSection,
} from '../../core/navigation/routeBuilders';
import {
  BOOKMARKS_ROUTE,
  DMS_ROUTE,
  LIVE_ROUTE,
  NOTIFICATIONS_ROUTE,
  SEARCH_ROUTE,
  THREADS_ROUTE,
} from '../../core/navigation/routes';

export interface RoomBackInput {
  pathname: string;
  search: URLSearchParams;
  /** A touch device whose stacked screen can be dismissed. */
  canDismiss: boolean;
  /** Where the user came from: "threads", "dms" or a section key. */
  activeFolder: string | null;
  activeThreadFilter: string | null;
  activeDMFilter: string | null;
}

export type RoomBack =
  | { kind: 'dismiss' }
  /** Go to `to`; `clearDMMemory` forgets the remembered folder and DM filter on the way. */
  | { kind: 'navigate'; to: string; clearDMMemory?: boolean };

const under = (pathname: string, root: string) =>
  pathname === root || pathname.startsWith(`${root}/`);

/** Whether the header shows its back button: always on small screens, else in these areas. */
export function showsRoomBack(pathname: string, small: boolean): boolean {
  return small || [THREADS_ROUTE, DMS_ROUTE, LIVE_ROUTE].some((root) => under(pathname, root));
}

/** Where the room header's back button leads from a room screen. */
export function getRoomBack(input: RoomBackInput): RoomBack {
  const { pathname, search } = input;
  if (under(pathname, SEARCH_ROUTE)) {
    return {
      kind: 'navigate',
      to: getSearchRoute({ query: search.get('q') ?? '', filter: search.get('filter') ?? '' }),
    };
  }
  if (input.canDismiss) return { kind: 'dismiss' };
  if (under(pathname, NOTIFICATIONS_ROUTE)) return { kind: 'navigate', to: NOTIFICATIONS_ROUTE };
  if (under(pathname, BOOKMARKS_ROUTE)) return { kind: 'navigate', to: BOOKMARKS_ROUTE };
  if (under(pathname, LIVE_ROUTE)) return { kind: 'navigate', to: LIVE_ROUTE };
  if (under(pathname, DMS_ROUTE)) {
    return {
      kind: 'navigate',
      to: getDMsRoute(input.activeDMFilter || 'all'),
      clearDMMemory: true,
    };
  }
  if (input.activeFolder === 'threads') {
    return { kind: 'navigate', to: getThreadsRoute(input.activeThreadFilter || 'all') };
  }
  if (input.activeFolder && input.activeFolder !== 'dms') {
    return { kind: 'navigate', to: getThreadsRouteFromSection(input.activeFolder) };
  }
  return { kind: 'navigate', to: getThreadsRoute('all') };
}
