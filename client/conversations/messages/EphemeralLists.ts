import { insertToSorted1dList, removeFromSorted1dList } from '../history/sortedIds';
import type { RoomMessageStore } from './RoomMessageStore';

/** Ids of records the service does not hold yet, for one view (room and thread, or room level). */
export interface EphemeralIds {
  /** Optimistic user messages and error notices. */
  readonly local: readonly string[];
  /** Response slots. */
  readonly streaming: readonly string[];
}

export type EphemeralListName = keyof EphemeralIds;

const EMPTY: EphemeralIds = Object.freeze({
  local: Object.freeze([]),
  streaming: Object.freeze([]),
});

/**
 * The ephemeral id lists of every view, by key ("<room id>:<thread root id or 'root'>"), each
 * kept sorted without duplicates. A key's value is replaced on every change, and listeners of a
 * key hear only of real changes: adding an id that is already listed (every chunk of a streamed
 * answer does) changes nothing.
 */
export class EphemeralLists {
  private readonly lists = new Map<string, EphemeralIds>();
  private readonly listeners = new Map<string, Set<() => void>>();

  get(key: string): EphemeralIds {
    return this.lists.get(key) ?? EMPTY;
  }

  add(key: string, list: EphemeralListName, id: string): boolean {
    const current = this.get(key);
    const result = insertToSorted1dList(current[list], id);
    if (result.status !== 'inserted') return false;
    this.replace(key, { ...current, [list]: result.list });
    return true;
  }

  remove(key: string, list: EphemeralListName, id: string): boolean {
    const current = this.get(key);
    const result = removeFromSorted1dList(current[list], id);
    if (result.status !== 'removed') return false;
    this.replace(key, { ...current, [list]: result.list });
    return true;
  }

  /** Keys of the room's views that list anything. */
  keysOfRoom(roomId: string): string[] {
    const prefix = `${roomId}:`;
    return [...this.lists.keys()].filter((key) => key.startsWith(prefix));
  }

  /**
   * Removes every listed record of the room (all its views) from the store and from the lists,
   * except the ids `keep` accepts.
   */
  clearRoom(roomId: string, store: RoomMessageStore, keep?: (id: string) => boolean): void {
    for (const key of this.keysOfRoom(roomId)) {
      const { local, streaming } = this.get(key);
      const keptLocal = keep ? local.filter(keep) : [];
      const keptStreaming = keep ? streaming.filter(keep) : [];
      for (const id of [...local, ...streaming]) {
        if (!keep?.(id)) store.remove(roomId, id);
      }
      if (keptLocal.length === local.length && keptStreaming.length === streaming.length) continue;
      this.replace(key, { local: keptLocal, streaming: keptStreaming });
    }
  }

  subscribe(key: string, listener: () => void): () => void {
    let set = this.listeners.get(key);
    if (!set) {
      set = new Set();
      this.listeners.set(key, set);
    }
    const own = set;
    own.add(listener);
    return () => {
      own.delete(listener);
      if (own.size === 0 && this.listeners.get(key) === own) this.listeners.delete(key);
    };
  }

  private replace(key: string, value: EphemeralIds): void {
    if (value.local.length === 0 && value.streaming.length === 0) this.lists.delete(key);
    else this.lists.set(key, value);
    for (const listener of [...(this.listeners.get(key) ?? [])]) listener();
  }
}

/** The window's ephemeral lists. */
export const ephemeralLists = new EphemeralLists();
