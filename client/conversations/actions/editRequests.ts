import { useCallback, useSyncExternalStore } from 'react';
import type { MessageRecord } from '../messages/messageRecord';

/**
 * "Edit message" hands the message to the message box of its view. A box that edits registers
 * here (`useEditRequest`); while none does, the action edits in a dialog of its own.
 */
type Key = string;
const requests = new Map<Key, MessageRecord>();
const listeners = new Map<Key, Set<() => void>>();

function keyOf(roomId: string, threadRootId: string | null | undefined): Key {
  return `${roomId}\u0000${threadRootId ?? ''}`;
}

function emit(key: Key) {
  for (const listener of listeners.get(key) ?? []) listener();
}

/** Whether a message box of this view takes edits. */
export function hasEditTaker(roomId: string, threadRootId: string | null | undefined): boolean {
  return (listeners.get(keyOf(roomId, threadRootId))?.size ?? 0) > 0;
}

export function requestEdit(
  roomId: string,
  threadRootId: string | null | undefined,
  record: MessageRecord,
): void {
  const key = keyOf(roomId, threadRootId);
  requests.set(key, record);
  emit(key);
}

/**
 * For the message box: the message to edit (null when none) and the function that ends the edit
 * (sent or cancelled).
 */
export function useEditRequest(
  roomId: string,
  threadRootId: string | null | undefined,
): [MessageRecord | null, () => void] {
  const key = keyOf(roomId, threadRootId);
  const subscribe = useCallback(
    (listener: () => void) => {
      let set = listeners.get(key);
      if (!set) listeners.set(key, (set = new Set()));
      set.add(listener);
      return () => {
        set.delete(listener);
        if (set.size === 0) listeners.delete(key);
      };
    },
    [key],
  );
  const record = useSyncExternalStore(subscribe, () => requests.get(key) ?? null);
  const clear = useCallback(() => {
    requests.delete(key);
    emit(key);
  }, [key]);
  return [record, clear];
}
