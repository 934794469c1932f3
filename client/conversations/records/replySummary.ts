import type { ReplyMetadata } from '../messages/messageRecord';

/** At most this many participants are drawn; the rest are counted in "+N". */
export const SUMMARY_AVATAR_LIMIT = 5;

export interface ReplySummaryFigures {
  count: number;
  participantIds: string[];
  /** People who replied beyond those drawn. */
  more: number;
  lastActivityAt?: string;
  aiSummary?: string | null;
}

/**
 * What a thread's reply summary shows. Under the agent's answer drawn inline below its root, the
 * answer itself is left out: one reply and one participant (the agent, the first to reply) fewer.
 */
export function replySummaryFigures(
  metadata: ReplyMetadata | undefined,
  withoutInlineAnswer: boolean,
): ReplySummaryFigures | undefined {
  if (!metadata) return undefined;
  const drop = withoutInlineAnswer ? 1 : 0;
  const count = (metadata.totalReplyCount ?? 0) - drop;
  if (count <= 0) return undefined;
  const listed = (metadata.firstParticipantIds ?? []).slice(drop);
  const participantIds = listed.slice(0, SUMMARY_AVATAR_LIMIT);
  const unique = Math.max((metadata.uniqueParticipantCount ?? listed.length + drop) - drop, 0);
  return {
    count,
    participantIds,
    more: Math.max(unique - participantIds.length, 0),
    lastActivityAt: metadata.lastActivityAt,
    aiSummary: metadata.aiSummary,
  };
}
