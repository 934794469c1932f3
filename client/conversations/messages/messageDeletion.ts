import type { HistoryPatches } from '../history/historyPatches';
import { hasOnlyAgentReplies, isReplyRoot, messageHasReplies } from './messagePlacement';
import type { RoomMessageStore } from './RoomMessageStore';

/**
 * A deletion as the views show it: a thread root whose thread holds people's replies stays as
 * "This message was deleted." so its thread remains reachable; anything else disappears from the
 * store and from every history it is in.
 */
export function applyLocalMessageDeletion(
  roomId: string,
  messageId: string,
  repliesEnabled: boolean,
  store: RoomMessageStore,
  patches: HistoryPatches,
): void {
  const record = store.get(roomId, messageId);
  if (record && isReplyRoot(record) && messageHasReplies(record) && !hasOnlyAgentReplies(record)) {
    store.update(roomId, messageId, { isDeleted: true });
    return;
  }
  patches.removeCompletely(roomId, messageId, repliesEnabled);
}
