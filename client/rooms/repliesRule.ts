import type { Room } from './roomRecords';

/** Rooms of at least this many people get threaded replies unless someone chose otherwise. */
export const REPLIES_DEFAULT_MIN_MEMBERS = 5;

/**
 * Whether threaded replies are on in a room: the room's own setting when it has one, else on for
 * rooms big enough to need them. DMs stay flat by default; an unknown room has none.
 */
export function getRepliesEnabled(
  room: Pick<Room, 'repliesEnabled' | 'isDm' | 'memberCount'> | null | undefined,
): boolean {
  if (!room) return false;
  if (room.repliesEnabled != null) return room.repliesEnabled;
  return !room.isDm && (room.memberCount ?? 1) >= REPLIES_DEFAULT_MIN_MEMBERS;
}
