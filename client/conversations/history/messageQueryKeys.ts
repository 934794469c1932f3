import type { HistoryDirection } from './historyPages';
// Histories and their raw pages are written to storage by their own rule, wherever keys of
// messages are used.
import './historyPersistPolicy';

const ALL = 'all';

function sortedList(ids: readonly string[] | null | undefined): string {
  return ids && ids.length > 0 ? [...ids].sort().join(',') : ALL;
}

export interface MessageSearchKeyInput {
  query: string;
  channelType?: string | null;
  channelId?: string | null;
  channelIds?: readonly string[] | null;
  authorIds?: readonly string[] | null;
  includeChannel?: boolean;
  includePeople?: boolean;
}

/** Query-cache keys of messages: history, raw pages, single messages, bookmarks and search. */
export const MessageQueryKeys = {
  all: ['messages'] as const,
  messages: ['messages', 'messages'] as const,
  /** A room's or a thread's paged history (message ids only). */
  history: (roomId: string, threadRootId: string | null | undefined, repliesEnabled: boolean) =>
    [
      'messages',
      'messages',
      roomId,
      threadRootId || 'root',
      repliesEnabled ? 'repliesView' : 'noRepliesView',
    ] as const,
  /**
   * The response of one fetched page. A page fetched without an anchor is named by the first id it
   * had when fetched, so the latest page and later catch-up pages never share an entry.
   */
  rawMessages: (
    roomId: string,
    threadRootId: string | null | undefined,
    repliesEnabled: boolean | undefined,
    direction: HistoryDirection,
    anchorMessageId: string | null | undefined,
    firstMessageId?: string,
  ) => {
    const key: (string | boolean | null)[] = [
      ...MessageQueryKeys.rawMessagesOf(roomId, threadRootId, repliesEnabled),
      direction,
      anchorMessageId ?? null,
    ];
    if (!anchorMessageId && firstMessageId !== undefined) key.push(firstMessageId);
    return key;
  },
  /** Every raw page of one history. */
  rawMessagesOf: (
    roomId: string,
    threadRootId: string | null | undefined,
    repliesEnabled: boolean | undefined,
  ) =>
    [
      'messages',
      'messages',
      'rawMessagesV2',
      roomId,
      threadRootId || null,
      repliesEnabled ?? false,
    ] as const,
  message: (roomId: string, messageId: string) =>
    ['messages', 'messages', roomId, messageId] as const,
  canEdit: (roomId: string, messageId: string) =>
    ['messages', 'messages', 'canEdit', roomId, messageId] as const,
  reactions: (messageId: string) => ['messages', 'reactions', messageId] as const,
  bookmarks: ['messages', 'bookmarks'] as const,
  roomBookmarkIds: (roomId: string) => ['messages', 'bookmarks', 'room', roomId, 'ids'] as const,
  searchAll: ['messages', 'search'] as const,
  search: (input: MessageSearchKeyInput) =>
    [
      'messages',
      'search',
      input.query,
      input.channelType || ALL,
      input.channelId || ALL,
      sortedList(input.channelIds),
      sortedList(input.authorIds),
      input.includeChannel === true,
      input.includePeople === true,
    ] as const,
  mentions: (roomId: string) => ['messages', 'mentions', roomId] as const,
  context: (roomId: string) => ['messages', 'context', roomId] as const,
  contextSearch: (roomId: string, query: string) =>
    ['messages', 'context', roomId, 'search', query] as const,
};
