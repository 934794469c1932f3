import { describe, expect, it } from 'vitest';
import { EMessageRole, type MessageRecord } from '../messages/messageRecord';
import { barActions, messageActions, showsAddReaction, type ActionContext } from './actionList';

const ME = 'user-me';

function record(
  kind: 'own' | 'other' | 'agent',
  extra: Partial<MessageRecord> = {},
): MessageRecord {
  return {
    id: '1000000000000000001',
    role: kind === 'agent' ? EMessageRole.Assistant : EMessageRole.User,
    type: 'text',
    content: [{ type: 'text', text: 'hello' }],
    timestamp: '2026-01-01T00:00:00Z',
    ...(kind === 'agent' ? {} : { userId: kind === 'own' ? ME : 'user-other' }),
    ...extra,
  } as MessageRecord;
}

const reacted = { reactions: { '👍': { count: 1, users: [ME] } } };
const rootWithReplies = { replyMetadata: { totalReplyCount: 2 } };

function offered(r: MessageRecord, ctx: Partial<ActionContext> = {}) {
  const list = messageActions({
    record: r,
    repliesEnabled: true,
    canRegenerate: false,
    bookmarked: false,
    ...ctx,
  });
  return {
    menu: list.map((a) => a.id).join(' '),
    bar: barActions(r, list)
      .map((a) => a.id)
      .join(' '),
  };
}

describe('messageActions', () => {
  it.each<[string, MessageRecord, Partial<ActionContext>, string, string]>([
    [
      'own message',
      record('own'),
      {},
      'reply edit bookmark copy copyMarkdown copyLink delete',
      'reply',
    ],
    [
      "someone else's message (permission asked on use)",
      record('other'),
      { bookmarked: true },
      'reply edit removeBookmark copy copyMarkdown copyLink delete',
      'reply',
    ],
    [
      'agent answer: no edit, copy on the bar, regenerate when offered',
      record('agent'),
      { canRegenerate: true },
      'reply regenerate bookmark copy copyMarkdown copyLink delete',
      'reply copy',
    ],
    [
      'user message with reactions: view reactions first, copy on the bar',
      record('other', reacted),
      {},
      'viewReactions reply edit bookmark copy copyMarkdown copyLink delete',
      'reply copy',
    ],
    [
      'followed thread root',
      record('own', { ...rootWithReplies, replyMembership: { notificationLevel: 'FOLLOWING' } }),
      {},
      'reply unfollow edit bookmark copy copyMarkdown copyLink delete',
      'reply',
    ],
    [
      'deleted root with reactions: groups 1 and 2 only',
      record('own', { ...rootWithReplies, ...reacted, isDeleted: true }),
      {},
      'viewReactions reply follow',
      'reply',
    ],
    [
      'reply inside a thread view: no reply, no follow',
      record('own', { threadRootId: '1000000000000000000' }),
      { threadRootId: '1000000000000000000' },
      'edit bookmark copy copyMarkdown copyLink delete',
      '',
    ],
    [
      'room without replies',
      record('own', rootWithReplies),
      { repliesEnabled: false },
      'edit bookmark copy copyMarkdown copyLink delete',
      '',
    ],
  ])('%s', (_name, r, ctx, menu, bar) => {
    expect(offered(r, ctx)).toEqual({ menu, bar });
  });

  it('puts delete alone in the last group, in the error style', () => {
    const list = messageActions({
      record: record('own'),
      repliesEnabled: true,
      canRegenerate: true,
      bookmarked: false,
    });
    expect(list.at(-1)).toMatchObject({ id: 'delete', group: 5, danger: true });
    expect(list.map((a) => a.group)).toEqual([...list.map((a) => a.group)].sort());
  });

  it('offers the add-reaction button only on live messages without reactions', () => {
    expect(showsAddReaction(record('own'))).toBe(true);
    expect(showsAddReaction(record('own', reacted))).toBe(false);
    expect(showsAddReaction(record('own', { isDeleted: true }))).toBe(false);
  });
});
