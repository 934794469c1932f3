import { useCallback, useMemo, useSyncExternalStore } from 'react';
import { ephemeralLists, type EphemeralIds } from './EphemeralLists';
import { ephemeralKey } from './messagePlacement';
import { EMessageCategory, type MessageRecord } from './messageRecord';
import { roomMessageStore } from './RoomMessageStore';

/** One stored record; the calling row redraws when this record changes, and for nothing else. */
export function useMessageRecord(
  roomId: string | null | undefined,
  messageId: string | null | undefined,
): MessageRecord | undefined {
  const subscribe = useCallback(
    (listener: () => void) =>
      roomId && messageId
        ? roomMessageStore.subscribeRecord(roomId, messageId, listener)
        : () => {},
    [roomId, messageId],
  );
  return useSyncExternalStore(subscribe, () =>
    roomId && messageId ? roomMessageStore.get(roomId, messageId) : undefined,
  );
}

/**
 * The record as a list item shows it: live from the store, marked the way the list placed it (a
 * history record as a stored response, a local or streaming one as ephemeral).
 */
export function useShownRecord(
  roomId: string | null | undefined,
  item: Pick<MessageRecord, 'id' | 'isEphemeral'>,
): MessageRecord | undefined {
  const live = useMessageRecord(roomId, item.id);
  const ephemeral = item.isEphemeral === true;
  return useMemo(() => {
    if (!live) return undefined;
    if (ephemeral) return live.isEphemeral ? live : { ...live, isEphemeral: true };
    return { ...live, category: EMessageCategory.Response, isEphemeral: false };
  }, [live, ephemeral]);
}

/** The optimistic and streaming ids of one view. */
export function useEphemeralIds(
  roomId: string | null | undefined,
  threadRootId?: string | null,
): EphemeralIds {
  const key = roomId ? ephemeralKey(roomId, threadRootId) : '';
  const subscribe = useCallback(
    (listener: () => void) => (key ? ephemeralLists.subscribe(key, listener) : () => {}),
    [key],
  );
  return useSyncExternalStore(subscribe, () => ephemeralLists.get(key));
}
