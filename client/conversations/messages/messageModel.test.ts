import { describe, expect, it } from 'vitest';
import { AGENT_USER_ID, isAgentUserId, withAgentAuthorDefaults } from './agentIdentity';
import { joinedText } from './joinedText';
import {
  createEphemeralIdGenerator,
  errorNoticeId,
  getTriggeringMessageIdFromResponseSlot,
  responseSlotId,
} from './messageIds';
import { hasOnlyAgentReplies, isReply, isReplyRoot, threadPlacementOf } from './messagePlacement';
import type { ContentPart } from './messageRecord';
import { mapStreamedParts, type StreamedPart } from './streamedParts';

describe('client ids', () => {
  it('count up within a millisecond, restart when the clock moves, and keep ascending when it steps back', () => {
    const times = [1000, 1000, 1000, 1001, 999, 1002];
    const next = createEphemeralIdGenerator(() => times.shift()!);
    const made = Array.from({ length: 6 }, () => next());
    expect(made).toEqual([
      '1000-0000',
      '1000-0001',
      '1000-0002',
      '1001-0000',
      '1001-0001',
      '1002-0000',
    ]);
    expect([...made].sort()).toEqual(made);
  });

  it('name slots and error notices after the message they belong to', () => {
    expect(responseSlotId('m1')).toBe('m1_response_slot');
    expect(getTriggeringMessageIdFromResponseSlot('m1_response_slot')).toBe('m1');
    expect(getTriggeringMessageIdFromResponseSlot('m1')).toBe('m1');
    expect(errorNoticeId('c1')).toBe('c1_error');
    expect(errorNoticeId(undefined)).toBe('unknown_error');
  });
});

describe('records', () => {
  it.each([
    [{ id: 'a' }, undefined, false, true],
    [{ id: 'a', threadRootId: 'a' }, undefined, false, true],
    [{ id: 'b', threadRootId: 'a' }, 'a', true, false],
  ])('placement of %j', (record, placement, reply, root) => {
    expect([threadPlacementOf(record), isReply(record), isReplyRoot(record)]).toEqual([
      placement,
      reply,
      root,
    ]);
  });

  it('a thread of the agent alone is one participant who is the agent', () => {
    const meta = (ids: string[], unique: number) => ({
      replyMetadata: {
        firstParticipantIds: ids,
        uniqueParticipantCount: unique,
        totalReplyCount: 1,
      },
    });
    expect(hasOnlyAgentReplies(meta([AGENT_USER_ID], 1))).toBe(true);
    expect(hasOnlyAgentReplies(meta(['ca3b0c39-df09-5de3-929f-ac9b5b34d2a2'], 1))).toBe(true);
    expect(hasOnlyAgentReplies(meta([AGENT_USER_ID, 'u1'], 2))).toBe(false);
    expect(hasOnlyAgentReplies(meta(['u1'], 1))).toBe(false);
  });

  it('without author fields are the agent’s; with them, their own', () => {
    const agent = withAgentAuthorDefaults({ id: 'x' });
    expect(agent).toMatchObject({ userId: AGENT_USER_ID, userName: 'Nimbrel' });
    expect(isAgentUserId(agent.userId)).toBe(true);
    expect(withAgentAuthorDefaults({ id: 'y', userId: 'u1', userName: 'Ada' })).toMatchObject({
      userId: 'u1',
      userName: 'Ada',
    });
  });

  it('joined text: text parts on lines, literal \\n as breaks, at most one empty line, trimmed', () => {
    const content: ContentPart[] = [
      { type: 'text', text: '  one\\ntwo' },
      { type: 'code', code: 'x', text: 'not text' },
      { type: 'text', text: '\n\n\n\nthree ' },
    ];
    expect(joinedText({ content })).toBe('one\ntwo\n\nthree');
  });
});

describe('streamed parts', () => {
  it.each<[string, StreamedPart, Partial<ContentPart>]>([
    [
      'code',
      { code: 'print(1)', language: 'py', isComplete: true },
      { type: 'code', code: 'print(1)', language: 'py', isComplete: true },
    ],
    [
      'code result',
      { outcome: 'OUTCOME_OK', output: '1' },
      { type: 'code_result', outcome: 'OUTCOME_OK', output: '1' },
    ],
    [
      'question',
      { msgType: 'askUser', content: 'Which?', question_id: 'q1', options: ['a'] },
      { type: 'text', text: 'Which?', msgType: 'ask_user', questionId: 'q1', options: ['a'] },
    ],
    [
      'text',
      { content: 'Hello', msgType: 'thinking' },
      { type: 'text', text: 'Hello', msgType: 'thinking' },
    ],
    [
      'tool call',
      { msgType: 'tool_use', name: 'search', argsSummary: 'cats' },
      { text: 'search: cats' },
    ],
    ['tool call without arguments', { msgType: 'tool_use', name: 'search' }, { text: 'search' }],
    [
      'failed tool result',
      { msgType: 'tool_result', name: 'search', isError: true, resultSummary: 'timeout' },
      { text: 'search: Error \u2014 timeout' },
    ],
    [
      'tool result',
      { msgType: 'tool_result', name: 'search', resultSummary: '3 hits' },
      { text: 'search: 3 hits' },
    ],
    [
      'plan',
      {
        todos: [
          { content: 'a', status: 'completed' },
          { content: 'b', status: 'in_progress' },
          { content: 'c', status: 'pending' },
        ],
      },
      { text: '[x] ~~a~~\n[>] b\n[ ] c' },
    ],
    ['empty plan', { todos: [] }, { text: 'Plan updated' }],
  ])('%s', (_name, part, expected) => {
    const [mapped] = mapStreamedParts([{ content: 'first' }, part]).slice(1);
    expect(mapped).toMatchObject({ ...expected, streamIndex: 1 });
  });
});
