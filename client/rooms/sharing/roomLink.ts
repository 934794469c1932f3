import { ENV } from '../../core/env/env';
import { buildQuery } from '../../core/navigation/routeBuilders';
import { ERoomMain, ERoomTab } from '../../core/navigation/routes';
import type { RoomKindFlags } from '../roomTypes';

/**
 * Where links point: the address the client is served from, or the configured app address when
 * the window has no web origin of its own (the desktop shell's pages).
 */
export function linkOrigin(location: Pick<Location, 'origin' | 'protocol'> | undefined = globalThis.location): string {
  if (location && /^https?:$/.test(location.protocol) && location.origin !== 'null') {
    return location.origin;
  }
  return (ENV.appUrl || ENV.apiUrl).replace(/\/+$/, '');
}

function tabOf(room: RoomKindFlags): ERoomTab {
  if (room.isLive) return ERoomTab.Live;
  return room.isDm ? ERoomTab.DMs : ERoomTab.Threads;
}

export function getRoomLink(room: RoomKindFlags & { id: string }, origin = linkOrigin()): string {
  return `${origin}/${tabOf(room)}/${encodeURIComponent(room.id)}`;
}

/** A link to one message: in its reply thread when it has a root there, else in the room. */
export function getMessageLink(
  room: RoomKindFlags & { id: string },
  messageId: string,
  threadRootId?: string | null,
  origin = linkOrigin(),
): string {
  const query = buildQuery([
    ['messageId', messageId],
    ['threadRootId', threadRootId ?? ''],
    ['main', threadRootId ? ERoomMain.Replies : ERoomMain.Channel],
  ]);
  return `${getRoomLink(room, origin)}?${query}`;
}
