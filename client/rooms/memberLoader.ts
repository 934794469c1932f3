import { createBatchLoader, type BatchScheduler } from '../workspace/batchLoader';
import { getRoomMembersByIds } from './roomsApi';
import type { RoomMember } from './roomRecords';

/** Most lookups answered by one batch; a batch sends one request per room it touches. */
export const ROOM_MEMBER_BATCH_SIZE = 100;

/**
 * The loader's key for one lookup. A text (not a pair object) so that the same person asked
 * twice in one turn is one entry of the batch.
 */
export function roomMemberLookupKey(roomId: string, userId: string): string {
  return JSON.stringify([roomId, userId]);
}

function parseLookupKey(key: string): [roomId: string, userId: string] {
  return JSON.parse(key) as [string, string];
}

export interface RoomMemberLoaderOptions {
  fetchMembersByIds?: (
    roomId: string,
    ids: readonly string[],
  ) => Promise<Record<string, RoomMember>>;
  schedule?: BatchScheduler;
}

export interface RoomMemberLoader {
  /** The member, or null when the person is not in the room or the room could not be asked. */
  load(roomId: string, userId: string): Promise<RoomMember | null>;
}

/**
 * Single-member lookups of one event-loop turn, answered with one by-ids request per room. A
 * room whose request fails answers null for its people and never fails another room's lookups.
 * Nothing is remembered between turns: the query cache keeps the answers.
 */
export function createRoomMemberLoader({
  fetchMembersByIds = getRoomMembersByIds,
  schedule,
}: RoomMemberLoaderOptions = {}): RoomMemberLoader {
  const loader = createBatchLoader<string, RoomMember | null>({
    maxBatchSize: ROOM_MEMBER_BATCH_SIZE,
    schedule,
    batch: async (keys) => {
      const lookups = keys.map(parseLookupKey);
      const idsByRoom = new Map<string, string[]>();
      for (const [roomId, userId] of lookups) {
        // The batch loader already made each (room, person) pair unique.
        const ids = idsByRoom.get(roomId);
        if (ids) ids.push(userId);
        else idsByRoom.set(roomId, [userId]);
      }
      const rooms = [...idsByRoom.keys()];
      const answers = await Promise.allSettled(
        rooms.map((roomId) => fetchMembersByIds(roomId, idsByRoom.get(roomId)!)),
      );
      const membersByRoom = new Map<string, Record<string, RoomMember>>();
      answers.forEach((answer, i) => {
        if (answer.status === 'fulfilled') membersByRoom.set(rooms[i]!, answer.value);
      });
      return lookups.map(([roomId, userId]) => {
        const members = membersByRoom.get(roomId);
        return members && Object.hasOwn(members, userId) ? members[userId]! : null;
      });
    },
  });
  return { load: (roomId, userId) => loader.load(roomMemberLookupKey(roomId, userId)) };
}

/** The window's loader, shared by every member lookup. */
export const roomMemberLoader = createRoomMemberLoader();
