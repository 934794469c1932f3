import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeFetch, jsonResponse } from '../../core/api/testing';
import { AGENT_USER_ID } from '../messages/agentIdentity';
import { getMessage, getMessages, getReplyMessages } from './messagesApi';

vi.mock('../../core/env/env', () => ({
  ENV: { apiUrl: 'https://api.example.com', apiVersion: 'v1', internalEmailDomain: 'nimbrel.test' },
}));

afterEach(() => vi.unstubAllGlobals());

describe('history requests', () => {
  it('send their query keys in order, leaving out those without a value', async () => {
    const { requests } = installFakeFetch(() => jsonResponse({}));
    await getMessages('r/1', { direction: 'before', repliesView: true });
    await getReplyMessages('r1', 't1', { direction: 'around', anchorMessageId: 'm 5' });
    expect(requests.map((r) => r.url)).toEqual([
      'https://api.example.com/api/v1/messages/r%2F1/history?limit=50&direction=before&include_deleted=false&replies_view=true',
      'https://api.example.com/api/v1/messages/r1/replies/t1/history?limit=50&direction=around&anchor_message_id=m%205&include_deleted=false',
    ]);
  });

  it('read records in camelCase with the agent as author where none is named, and a missing list as empty', async () => {
    installFakeFetch(() =>
      jsonResponse({
        conversation: {
          reply_root_message: { id: 't1', user_id: 'u1', content: [] },
          messages: [{ id: 'a1', thread_root_id: 't1', content: [{ type: 'text', text: 'hi' }] }],
        },
        next_before_message_id: 'a1',
      }),
    );
    const page = await getReplyMessages('r1', 't1', { direction: 'before' });
    expect(page.replyRootMessage).toMatchObject({ id: 't1', userId: 'u1' });
    expect(page.messages[0]).toMatchObject({
      threadRootId: 't1',
      userId: AGENT_USER_ID,
      userName: 'Nimbrel',
      userEmail: 'nimbrel@nimbrel.test',
    });
    expect(page).toMatchObject({ nextBeforeMessageId: 'a1', nextAfterMessageId: undefined });

    installFakeFetch(() => jsonResponse({ conversation: null }));
    expect((await getMessages('r1', { direction: 'before', repliesView: false })).messages).toEqual(
      [],
    );
    installFakeFetch(() => jsonResponse({ message: { id: 'm1', user_id: 'u2' } }));
    expect(await getMessage('r1', 'm1')).toMatchObject({ id: 'm1', userId: 'u2', content: [] });
  });
});
