import type { QueryClient, QueryKey } from '@tanstack/react-query';
import type { MessageRecord, ReplyMembership, ReplyMetadata } from '../messages/messageRecord';

/** One followed thread in the replies overview, as far as the history writes it. */
export interface ReplyThreadEntry {
  replyRootId: string;
  workspaceId?: string;
  channelName?: string;
  channelId: string;
  channelType?: string;
  rootMessage?: MessageRecord;
  latestMessages?: MessageRecord[];
  replyMembership?: ReplyMembership;
  replyMetadata?: ReplyMetadata;
  [field: string]: unknown;
}

interface OverviewPage {
  threads?: ReplyThreadEntry[];
  [field: string]: unknown;
}

interface Overview {
  pages: OverviewPage[];
  pageParams: unknown[];
}

/** What the overview shows of the thread's room. */
export interface ThreadRoomSummary {
  workspaceId?: string | null;
  name?: string;
  isDirectMessage?: boolean;
  isLive?: boolean;
}

const LATEST_REPLIES = 3;

function isOverview(value: unknown): value is Overview {
  return (
    typeof value === 'object' &&
    value !== null &&
    Array.isArray((value as Overview).pages) &&
    Array.isArray((value as Overview).pageParams)
  );
}

function timeOf(text: string | undefined): number {
  const ms = text ? Date.parse(text) : Number.NaN;
  return Number.isNaN(ms) ? Number.NEGATIVE_INFINITY : ms;
}

/**
 * A thread was opened and its root says how far the user has read it: the replies overview (when
 * it is loaded) takes that read state, and lists the thread when it did not yet.
 */
export function applyThreadReadState(
  client: QueryClient,
  overviewKey: QueryKey,
  roomId: string,
  room: ThreadRoomSummary | undefined,
  root: MessageRecord,
  replies: readonly MessageRecord[],
): void {
  const lastReadMessageId = root.replyMembership?.lastReadMessageId;
  const overview: unknown = client.getQueryData(overviewKey);
  if (!lastReadMessageId || !isOverview(overview)) return;

  const matches = (entry: ReplyThreadEntry) =>
    entry.channelId === roomId && entry.replyRootId === root.id;
  if (overview.pages.some((page) => page.threads?.some(matches))) {
    client.setQueryData<Overview>(overviewKey, {
      ...overview,
      pages: overview.pages.map((page) =>
        page.threads?.some(matches)
          ? {
              ...page,
              threads: page.threads.map((entry) =>
                matches(entry)
                  ? { ...entry, replyMembership: { ...entry.replyMembership, lastReadMessageId } }
                  : entry,
              ),
            }
          : page,
      ),
    });
    return;
  }

  if (!root.replyMetadata || !root.replyMembership || overview.pages.length === 0) return;
  const { replyMetadata: _metadata, replyMembership: _membership, ...rootMessage } = root;
  const entry: ReplyThreadEntry = {
    replyRootId: root.id,
    workspaceId: room?.workspaceId ?? '',
    channelName: room?.name,
    channelId: roomId,
    channelType: room?.isLive ? 'live' : room?.isDirectMessage ? 'direct_message' : 'channel',
    rootMessage: rootMessage as MessageRecord,
    latestMessages: replies.slice(-LATEST_REPLIES),
    replyMembership: { ...root.replyMembership, lastReadMessageId },
    replyMetadata: root.replyMetadata,
  };
  const [first, ...rest] = overview.pages;
  const threads = [...(first.threads ?? [])];
  const own = timeOf(entry.replyMetadata?.lastActivityAt);
  const at = threads.findIndex((other) => timeOf(other.replyMetadata?.lastActivityAt) < own);
  threads.splice(at === -1 ? threads.length : at, 0, entry);
  client.setQueryData<Overview>(overviewKey, {
    ...overview,
    pages: [{ ...first, threads }, ...rest],
  });
}
