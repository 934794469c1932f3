import type { MessageRecord } from './messageRecord';

type RecordListener = () => void;
/** A record came (`present` true) or went; changes of a record already there are not reported. */
export type RoomMembershipListener = (messageId: string, present: boolean) => void;

function listenersOf<K, V>(map: Map<K, Set<V>>, key: K): Set<V> {
  let set = map.get(key);
  if (!set) {
    set = new Set();
    map.set(key, set);
  }
  return set;
}

/**
 * The records of every room, in memory, by room id and message id. Records are replaced, never
 * mutated, so a screen that keeps a record can tell a change by identity. Two kinds of listener:
 * one record (its row redraws when that record changes, and nothing else does) and one room's
 * membership (a list redraws only when records come or go).
 */
export class RoomMessageStore {
  private readonly rooms = new Map<string, Map<string, MessageRecord>>();
  private readonly recordListeners = new Map<string, Map<string, Set<RecordListener>>>();
  private readonly membershipListeners = new Map<string, Set<RoomMembershipListener>>();
  private readonly membershipVersions = new Map<string, number>();

  get(roomId: string, messageId: string): MessageRecord | undefined {
    return this.rooms.get(roomId)?.get(messageId);
  }

  has(roomId: string, messageId: string): boolean {
    return this.rooms.get(roomId)?.has(messageId) ?? false;
  }

  /** Message ids held for the room (any order). */
  ids(roomId: string): string[] {
    return [...(this.rooms.get(roomId)?.keys() ?? [])];
  }

  /** Replaces the record, or inserts it. */
  set(roomId: string, record: MessageRecord): void {
    this.write(roomId, record);
  }

  /** Merges the given fields into the stored record, or inserts them as a record. */
  upsert(roomId: string, fields: Partial<MessageRecord> & { id: string }): void {
    const existing = this.get(roomId, fields.id);
    this.write(roomId, existing ? { ...existing, ...fields } : (fields as MessageRecord));
  }

  /** Merges the given fields into the stored record; nothing happens when there is none. */
  update(roomId: string, messageId: string, fields: Partial<MessageRecord>): boolean {
    const existing = this.get(roomId, messageId);
    if (!existing) return false;
    this.write(roomId, { ...existing, ...fields, id: messageId });
    return true;
  }

  remove(roomId: string, messageId: string): boolean {
    const room = this.rooms.get(roomId);
    if (!room?.delete(messageId)) return false;
    this.notifyRecord(roomId, messageId);
    this.notifyMembership(roomId, messageId, false);
    return true;
  }

  clearRoom(roomId: string): void {
    const room = this.rooms.get(roomId);
    if (!room) return;
    this.rooms.delete(roomId);
    for (const messageId of room.keys()) {
      this.notifyRecord(roomId, messageId);
      this.notifyMembership(roomId, messageId, false);
    }
  }

  subscribeRecord(roomId: string, messageId: string, listener: RecordListener): () => void {
    const byId = this.recordListeners.get(roomId) ?? new Map<string, Set<RecordListener>>();
    this.recordListeners.set(roomId, byId);
    const set = listenersOf(byId, messageId);
    set.add(listener);
    return () => {
      set.delete(listener);
      if (set.size === 0 && byId.get(messageId) === set) byId.delete(messageId);
      if (byId.size === 0 && this.recordListeners.get(roomId) === byId) {
        this.recordListeners.delete(roomId);
      }
    };
  }

  /**
   * Moves on whenever a record of the room comes or goes. A list reads it as its snapshot, so
   * records that arrived before it subscribed (a restored history put back into the store while
   * the list was first drawn) are seen as a change, not missed.
   */
  membershipVersion(roomId: string): number {
    return this.membershipVersions.get(roomId) ?? 0;
  }

  subscribeRoom(roomId: string, listener: RoomMembershipListener): () => void {
    const set = listenersOf(this.membershipListeners, roomId);
    set.add(listener);
    return () => {
      set.delete(listener);
      if (set.size === 0 && this.membershipListeners.get(roomId) === set) {
        this.membershipListeners.delete(roomId);
      }
    };
  }

  private write(roomId: string, record: MessageRecord): void {
    let room = this.rooms.get(roomId);
    if (!room) {
      room = new Map();
      this.rooms.set(roomId, room);
    }
    const isNew = !room.has(record.id);
    room.set(record.id, record);
    this.notifyRecord(roomId, record.id);
    if (isNew) this.notifyMembership(roomId, record.id, true);
  }

  private notifyRecord(roomId: string, messageId: string): void {
    const listeners = this.recordListeners.get(roomId)?.get(messageId);
    if (!listeners) return;
    for (const listener of [...listeners]) listener();
  }

  private notifyMembership(roomId: string, messageId: string, present: boolean): void {
    this.membershipVersions.set(roomId, this.membershipVersion(roomId) + 1);
    const listeners = this.membershipListeners.get(roomId);
    if (!listeners) return;
    for (const listener of [...listeners]) listener(messageId, present);
  }
}

/** The window's message records. */
export const roomMessageStore = new RoomMessageStore();
