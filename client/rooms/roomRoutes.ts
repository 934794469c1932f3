import { DMS_ROUTE, LIVE_ROUTE, NOTIFICATIONS_ROUTE, ROOMS_ROUTE } from '../core/navigation/routes';
import type { RoomKindFlags } from './roomTypes';

/** The list a room of this kind is found in: live calls, DMs, or the rooms list. */
export function getRoomListRoute(room: RoomKindFlags | null | undefined): string {
  if (room?.isLive) return LIVE_ROUTE;
  if (room?.isDm) return DMS_ROUTE;
  return ROOMS_ROUTE;
}

/** The list the user came from, judged by the path of the open room screen. */
export function getListRouteForPath(path: string): string {
  if (path.startsWith(`${NOTIFICATIONS_ROUTE}/`)) return NOTIFICATIONS_ROUTE;
  if (path.startsWith(`${DMS_ROUTE}/`)) return DMS_ROUTE;
  if (path.startsWith(`${LIVE_ROUTE}/`)) return LIVE_ROUTE;
  return ROOMS_ROUTE;
}

const OPEN_ROOM_IN_PATH = /\/(?:r|d|live)\/([^/?#]+)/;

/** The room a screen path shows ("/r/x", "/d/x", "/live/x", "/n/…/r/x", …), if any. */
export function getOpenRoomIdFromPath(path: string): string | undefined {
  const match = OPEN_ROOM_IN_PATH.exec(path);
  if (!match) return undefined;
  try {
    return decodeURIComponent(match[1]!);
  } catch {
    return match[1];
  }
}
