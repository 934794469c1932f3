import { roomMessageStore } from '../../conversations/messages/RoomMessageStore';
import type { ReplyMembership } from '../../conversations/messages/messageRecord';

/**
 * Changes the reader's membership of a thread on its root at once (what the thread view reads its
 * read mark and follow state from), and puts it back when the service refuses the change.
 */
export async function changeThreadMembership(
  roomId: string,
  threadRootId: string,
  change: Partial<ReplyMembership>,
  request: () => Promise<unknown>,
): Promise<void> {
  const root = roomMessageStore.get(roomId, threadRootId);
  const previous = root?.replyMembership;
  if (root) {
    roomMessageStore.update(roomId, threadRootId, { replyMembership: { ...previous, ...change } });
  }
  try {
    await request();
  } catch (error) {
    if (root) roomMessageStore.update(roomId, threadRootId, { replyMembership: previous });
    throw error;
  }
}
