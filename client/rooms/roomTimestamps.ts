import type { QueryClient } from '@tanstack/react-query';
import type { Room } from './roomRecords';
import { patchRoomInLists } from './roomListPatch';

/**
 * Brings a room's row up to date after a message: its time (which orders the lists), and the
 * preview and sender when given, in every list of the workspace that holds the room. Lists not
 * loaded are left alone; they will be read fresh when shown.
 */
export function updateRoomTimestampInCache(
  client: QueryClient,
  workspaceId: string,
  roomId: string,
  timestamp?: string,
  preview?: string,
  senderId?: string,
): void {
  const time = timestamp ?? new Date().toISOString();
  const patch: Partial<Room> = { updatedOn: time };
  if (preview !== undefined) patch.lastMessagePreview = preview;
  if (senderId !== undefined) patch.lastMessageSenderId = senderId;
  // Rows show the last message's own time when the record has one; a new preview beside the
  // old message's time would be wrong.
  if (preview !== undefined || senderId !== undefined) patch.lastMessageTimestamp = time;
  patchRoomInLists(client, { workspaceId }, roomId, patch);
}

/** The same update, under the name the DM screens use. */
export const updateDMTimestampInCache = updateRoomTimestampInCache;
