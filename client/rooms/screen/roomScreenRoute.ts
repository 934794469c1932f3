import { ALL_REPLIES_ROUTE, ERoomMain } from '../../core/navigation/routes';

/** What a room screen's address says it shows. */
export interface RoomScreenRoute {
  /** The reply thread shown over the room, if any. */
  threadRootId?: string;
  /** The message the view opens at (in the thread when one is shown, else in the room). */
  messageId?: string;
  /** The screen is the replies feed's thread: it shows the thread alone and goes back to the feed. */
  fromRepliesFeed: boolean;
}

export function readRoomScreenRoute(pathname: string, search: URLSearchParams): RoomScreenRoute {
  const main = search.get('main');
  const threadRootId = search.get('threadRootId') || undefined;
  return {
    threadRootId: main === ERoomMain.Replies && threadRootId ? threadRootId : undefined,
    messageId: search.get('messageId') || undefined,
    fromRepliesFeed: pathname.startsWith(`${ALL_REPLIES_ROUTE}/`),
  };
}

function withQuery(pathname: string, search: URLSearchParams): string {
  const query = search.toString();
  return query ? `${pathname}?${query}` : pathname;
}

/** The same screen with the replies of `threadRootId` open over the room. */
export function threadOpenedPath(
  pathname: string,
  current: URLSearchParams,
  threadRootId: string,
): string {
  const search = new URLSearchParams(current);
  search.delete('messageId');
  search.set('threadRootId', threadRootId);
  search.set('main', ERoomMain.Replies);
  return withQuery(pathname, search);
}

/** Where "Back" in a thread leads: the replies feed it came from, or the room under it. */
export function threadClosedPath(pathname: string, current: URLSearchParams): string {
  if (pathname.startsWith(`${ALL_REPLIES_ROUTE}/`)) return ALL_REPLIES_ROUTE;
  const search = new URLSearchParams(current);
  for (const key of ['threadRootId', 'main', 'messageId']) search.delete(key);
  return withQuery(pathname, search);
}

/** The same screen with a side panel of the room open. */
export function panelOpenedPath(pathname: string, current: URLSearchParams, panel: string): string {
  const search = new URLSearchParams(current);
  search.set('panel', panel);
  return withQuery(pathname, search);
}
