import { useCallback, useMemo, useSyncExternalStore } from 'react';
import { mergeMessages } from '../messages/mergeMessages';
import type { MessageRecord } from '../messages/messageRecord';
import { roomMessageStore } from '../messages/RoomMessageStore';
import { useEphemeralIds } from '../messages/useMessageRecord';

/**
 * The list of a conversation view: the history's records (ids without a record are skipped),
 * the view's optimistic records and its response slots, joined by `mergeMessages`. It changes
 * when ids come or go, never when a record's content changes (a streamed chunk redraws only its
 * own row): draw rows with `useShownRecord`, and use the items here for order, separators and
 * grouping.
 */
export function useConversationItems(
  roomId: string | null | undefined,
  threadRootId: string | null | undefined,
  messageIds: readonly string[],
): MessageRecord[] {
  const ephemeral = useEphemeralIds(roomId, threadRootId);
  const subscribe = useCallback(
    (listener: () => void) => (roomId ? roomMessageStore.subscribeRoom(roomId, listener) : () => {}),
    [roomId],
  );
  // The store's own count, not one kept here: records that came before the subscription (put
  // back from a restored history in the same commit) must count as a change too.
  const membership = useSyncExternalStore(subscribe, () =>
    roomId ? roomMessageStore.membershipVersion(roomId) : 0,
  );

  return useMemo(() => {
    // Read again whenever records of the room come or go.
    void membership;
    if (!roomId) return [];
    const records = (ids: readonly string[]) =>
      ids.flatMap((id) => {
        const record = roomMessageStore.get(roomId, id);
        return record ? [record] : [];
      });
    return mergeMessages({
      persisted: records(messageIds),
      local: records(ephemeral.local),
      streaming: records(ephemeral.streaming),
      threadRootId,
    });
  }, [roomId, threadRootId, messageIds, ephemeral, membership]);
}
