import { describe, expect, it } from 'vitest';
import type { MessageRecord } from '../messages/messageRecord';
import { applyThreadReadState, type ReplyThreadEntry } from './repliesOverview';
import { message, testQueryClient } from './testing';

const KEY = ['room', 'repliesLayout'];
const entry = (room: string, root: string, lastActivityAt: string): ReplyThreadEntry => ({
  channelId: room,
  replyRootId: root,
  replyMetadata: { lastActivityAt },
  replyMembership: { lastReadMessageId: 'old', notificationLevel: 'FOLLOWING' },
});
const root = (id: string, lastActivityAt: string): MessageRecord =>
  message(id, {
    replyMetadata: { lastActivityAt, totalReplyCount: 4 },
    replyMembership: { lastReadMessageId: 'r9', notificationLevel: 'FOLLOWING' },
  });

describe('thread read state in the replies overview', () => {
  it('updates a listed thread, lists a new one in activity order, and leaves a missing overview alone', () => {
    const client = testQueryClient();
    applyThreadReadState(client, KEY, 'room', undefined, root('t1', '2026-12-01T10:00:00Z'), []);
    expect(client.getQueryData(KEY)).toBeUndefined();

    client.setQueryData(KEY, {
      pages: [
        {
          threads: [
            entry('room', 't1', '2026-12-01T12:00:00Z'),
            entry('room', 't2', '2026-12-01T08:00:00Z'),
          ],
        },
      ],
      pageParams: [undefined],
    });
    applyThreadReadState(client, KEY, 'room', undefined, root('t1', '2026-12-01T12:00:00Z'), []);
    const replies = [1, 2, 3, 4].map((n) => message(n));
    applyThreadReadState(
      client,
      KEY,
      'room',
      { workspaceId: 'w1', name: 'General', isDirectMessage: true },
      root('t3', '2026-12-01T09:00:00Z'),
      replies,
    );
    const threads = (client.getQueryData(KEY) as { pages: { threads: ReplyThreadEntry[] }[] })
      .pages[0].threads;
    expect(threads.map((t) => [t.replyRootId, t.replyMembership?.lastReadMessageId])).toEqual([
      ['t1', 'r9'],
      ['t3', 'r9'],
      ['t2', 'old'],
    ]);
    expect(threads[1]).toMatchObject({
      workspaceId: 'w1',
      channelName: 'General',
      channelType: 'direct_message',
      latestMessages: replies.slice(-3),
    });
    expect(threads[1].rootMessage).not.toHaveProperty('replyMetadata');
  });
});
