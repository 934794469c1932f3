import type { QueryClient } from '@tanstack/react-query';
import { threadPlacementOf } from '../messages/messagePlacement';
import type { MessageRecord } from '../messages/messageRecord';
import type { RoomMessageStore } from '../messages/RoomMessageStore';
import { readHistory, updateHistory, type HistoryScope } from './historyEntries';
import { insertToSorted2dList, removeFromSorted2dList, type Sorted2dResult } from './sortedIds';

type Status = Sorted2dResult['status'];

/**
 * Writes of records that the service holds: the record into the room's message store and its id
 * into the room's or a thread's history, under the room's replies setting.
 */
export class HistoryPatches {
  constructor(
    private readonly client: QueryClient,
    private readonly store: RoomMessageStore,
  ) {}

  putInRoom(roomId: string, record: MessageRecord, repliesEnabled: boolean): Status {
    this.store.set(roomId, record);
    return this.insertId({ roomId, repliesEnabled }, record.id);
  }

  putInThread(
    roomId: string,
    threadRootId: string,
    record: MessageRecord,
    repliesEnabled: boolean,
  ): Status {
    this.store.set(roomId, record);
    return this.insertId({ roomId, threadRootId, repliesEnabled }, record.id);
  }

  removeFromRoom(roomId: string, messageId: string, repliesEnabled: boolean): void {
    this.store.remove(roomId, messageId);
    this.removeId({ roomId, repliesEnabled }, messageId);
  }

  removeFromThread(
    roomId: string,
    threadRootId: string,
    messageId: string,
    repliesEnabled: boolean,
  ): void {
    this.store.remove(roomId, messageId);
    this.removeId({ roomId, threadRootId, repliesEnabled }, messageId);
  }

  update(roomId: string, messageId: string, fields: Partial<MessageRecord>): boolean {
    return this.store.update(roomId, messageId, fields);
  }

  /**
   * Gone everywhere: from the store, the room's history, the history of the thread rooted at it,
   * and the history of the thread it belongs to.
   */
  removeCompletely(roomId: string, messageId: string, repliesEnabled: boolean): void {
    const record = this.store.get(roomId, messageId);
    this.store.remove(roomId, messageId);
    this.removeId({ roomId, repliesEnabled }, messageId);
    this.removeId({ roomId, threadRootId: messageId, repliesEnabled }, messageId);
    const placement = record ? threadPlacementOf(record) : undefined;
    if (placement) this.removeId({ roomId, threadRootId: placement, repliesEnabled }, messageId);
  }

  hasId(scope: HistoryScope, messageId: string): boolean {
    return (
      readHistory(this.client, scope)?.pages.some((page) => page.messageIds.includes(messageId)) ??
      false
    );
  }

  private insertId(scope: HistoryScope, messageId: string): Status {
    let status: Status = 'duplicate';
    updateHistory(this.client, scope, (entry) => {
      const result = insertToSorted2dList(entry, messageId);
      status = result.status;
      return result.entry;
    });
    return status;
  }

  private removeId(scope: HistoryScope, messageId: string): void {
    updateHistory(this.client, scope, (entry) => removeFromSorted2dList(entry, messageId).entry);
  }
}
