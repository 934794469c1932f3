import { QueryClient } from '@tanstack/react-query';
import type { MessageRecord } from '../messages/messageRecord';
import type { HistoryApi } from './HistorySource';
import type { HistoryPageResponse, HistoryRequest } from './messagesApi';

/** A message of the fake service; ids are zero-padded numbers so they sort as they count. */
export function message(n: number | string, fields: Partial<MessageRecord> = {}): MessageRecord {
  const id = typeof n === 'number' ? String(n).padStart(4, '0') : n;
  return {
    id,
    role: 'user',
    type: 'text',
    content: [{ type: 'text', text: `message ${id}` }],
    timestamp: '2026-12-01T10:00:00+00:00',
    userId: 'u-other',
    ...fields,
  };
}

export function ids(...numbers: number[]): string[] {
  return numbers.map((n) => String(n).padStart(4, '0'));
}

export interface FakeServiceCall extends HistoryRequest {
  roomId: string;
  threadRootId?: string;
}

/**
 * The history endpoints over an in-memory list per room (and per thread), paging the way the
 * service does: a page's "next before" marker is its first id when older messages exist, its
 * "next after" its last id when newer ones exist.
 */
export function createFakeHistoryService(pageSize = 50) {
  const rooms = new Map<string, MessageRecord[]>();
  const calls: FakeServiceCall[] = [];
  let failures: unknown[] = [];
  let gate: Promise<void> | undefined;

  const listOf = (key: string) => {
    let list = rooms.get(key);
    if (!list) {
      list = [];
      rooms.set(key, list);
    }
    return list;
  };

  const page = (list: MessageRecord[], request: HistoryRequest): HistoryPageResponse => {
    const sorted = [...list].sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
    const size = request.limit ?? pageSize;
    const anchor = request.anchorMessageId;
    let slice: MessageRecord[];
    if (request.direction === 'after') {
      slice = sorted.filter((r) => anchor === undefined || r.id > anchor).slice(0, size);
    } else if (request.direction === 'around' && anchor !== undefined) {
      const at = sorted.findIndex((r) => r.id >= anchor);
      const start = Math.max(0, (at === -1 ? sorted.length : at) - Math.floor(size / 2));
      slice = sorted.slice(start, start + size);
    } else {
      const older = sorted.filter((r) => anchor === undefined || r.id < anchor);
      slice = older.slice(Math.max(0, older.length - size));
    }
    const first = slice[0]?.id;
    const last = slice.at(-1)?.id;
    return {
      messages: slice.map((r) => ({ ...r })),
      nextBeforeMessageId:
        first !== undefined && sorted.some((r) => r.id < first) ? first : undefined,
      nextAfterMessageId: last !== undefined && sorted.some((r) => r.id > last) ? last : undefined,
    };
  };

  const answer = async (key: string, call: FakeServiceCall) => {
    calls.push(call);
    // The answer is what the service held when the request came in.
    const failure = failures.shift();
    const response = failure === undefined ? page(listOf(key), call) : undefined;
    if (gate) await gate;
    if (failure !== undefined) throw failure;
    return response!;
  };

  const api: HistoryApi = {
    getMessages: (roomId, request) => answer(roomId, { roomId, ...request }),
    getReplyMessages: async (roomId, threadRootId, request) => {
      const response = await answer(`${roomId}/${threadRootId}`, {
        roomId,
        threadRootId,
        ...request,
      });
      const root = listOf(roomId).find((r) => r.id === threadRootId);
      return root ? { ...response, replyRootMessage: { ...root } } : response;
    },
  };

  return {
    api,
    calls,
    add(roomId: string, ...records: MessageRecord[]) {
      listOf(roomId).push(...records);
    },
    addReply(roomId: string, threadRootId: string, ...records: MessageRecord[]) {
      listOf(`${roomId}/${threadRootId}`).push(...records);
    },
    all(roomId: string): MessageRecord[] {
      return [...listOf(roomId)].sort((a, b) => (a.id < b.id ? -1 : 1));
    },
    /** The next reads fail with these errors, in order. */
    failNext(...errors: unknown[]) {
      failures = [...failures, ...errors];
    },
    /** Holds every read until the returned function is called. */
    hold(): () => void {
      let release: () => void = () => {};
      gate = new Promise((resolve) => (release = resolve));
      return () => {
        gate = undefined;
        release();
      };
    },
  };
}

export function testQueryClient(): QueryClient {
  return new QueryClient({ defaultOptions: { queries: { retry: false, gcTime: Infinity } } });
}
