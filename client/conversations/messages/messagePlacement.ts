import { isAgentUserId } from './agentIdentity';
import type { MessageRecord } from './messageRecord';

type Placed = Pick<MessageRecord, 'id' | 'threadRootId'>;

/** The thread a record sits in: its root, unless that is the record itself (a root or room-level message). */
export function threadPlacementOf(record: Placed): string | undefined {
  const root = record.threadRootId;
  return root && root !== record.id ? root : undefined;
}

export function isReply(record: Placed): boolean {
  return threadPlacementOf(record) !== undefined;
}

export function isReplyRoot(record: Placed): boolean {
  return !record.threadRootId || record.threadRootId === record.id;
}

export function messageHasReplies(record: Pick<MessageRecord, 'replyMetadata'>): boolean {
  return (record.replyMetadata?.totalReplyCount ?? 0) > 0;
}

/** The thread holds nothing but the agent's answers: one participant, and that one the agent. */
export function hasOnlyAgentReplies(record: Pick<MessageRecord, 'replyMetadata'>): boolean {
  const metadata = record.replyMetadata;
  const first = metadata?.firstParticipantIds ?? [];
  return metadata?.uniqueParticipantCount === 1 && first.length === 1 && isAgentUserId(first[0]);
}

/** Key of the ephemeral lists of one view: room id, a colon, and the thread root or "root". */
export function ephemeralKey(roomId: string, threadRootId?: string | null): string {
  return `${roomId}:${threadRootId || 'root'}`;
}
