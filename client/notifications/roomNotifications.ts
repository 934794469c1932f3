/**
 * Marks a room's notifications read. A room screen calls it one second after the room opens, and
 * the room-access guard when the room is gone. Until the notification feed is wired, the room's
 * read marker alone clears its unread count.
 */
export type MarkRoomNotificationsRead = (roomId: string) => Promise<void>;

let markRead: MarkRoomNotificationsRead = async () => {};

export function markRoomNotificationsRead(roomId: string): Promise<void> {
  return markRead(roomId);
}

/** The notification feed puts its own operation here when it starts. */
export function setMarkRoomNotificationsRead(operation: MarkRoomNotificationsRead): void {
  markRead = operation;
}

/** How long a room is open before its notifications count as seen. */
export const ROOM_NOTIFICATIONS_READ_DELAY_MS = 1000;
