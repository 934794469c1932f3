import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type * as ApiModule from '../../client/core/api';
import { startService, type Service } from '../support/service';
import { signInWithEmail } from './identity';

// The typed test switches against the real stand-in, through the client's own request function:
// what later client and shell tests rely on to inject faults and to check what was sent.
describe('test switches of the stand-in', () => {
  let service: Service;
  let api: typeof ApiModule;
  let token = '';

  const failure = async (promise: Promise<unknown>): Promise<unknown> => {
    try {
      await promise;
    } catch (error) {
      return error;
    }
    throw new Error('expected the request to fail');
  };
  const workspaces = () => api.apiRequest(api.versionedPath('/api/users/me/workspaces'));

  beforeAll(async () => {
    service = await startService();
    (globalThis as { __RUNTIME_ENV__?: unknown }).__RUNTIME_ENV__ = { apiUrl: service.origin };
    api = await import('../../client/core/api');
    ({ accessToken: token } = await signInWithEmail(service.origin, 'switches@example.test'));
    api.setAccessTokenGetter(() => token);
    await api.apiRequest(api.versionedPath('/api/users'), { method: 'PUT' });
  });
  afterEach(async () => {
    await service.switches.reset();
  });
  afterAll(async () => {
    await service?.close();
  });

  it('fails the chosen requests of one person in order, then lets them through', async () => {
    await service.switches.failRequests({
      method: 'GET',
      path: '/api/users/me/**',
      user: 'switches@example.test',
      skip: 1,
      count: 2,
      status: 409,
      body: { error: 'Try later', code: 'BUSY' },
    });
    await expect(workspaces()).resolves.toMatchObject({ workspaces: expect.any(Array) });
    for (let i = 0; i < 2; i++) {
      expect(await failure(workspaces())).toMatchObject({
        name: 'FetchError',
        statusCode: 409,
        code: 'BUSY',
        message: 'Try later',
      });
    }
    await expect(workspaces()).resolves.toMatchObject({ workspaces: expect.any(Array) });
    expect(await service.switches.faults()).toMatchObject([{ matched: 4, fired: 2, skip: 1 }]);
  });

  it('drops a connection, which the client sees as a network error', async () => {
    await service.switches.failRequests({ path: '/api/users/me/workspaces', drop: true });
    expect(await failure(workspaces())).toMatchObject({
      isNetworkError: true,
      statusCode: undefined,
    });
  });

  it('logs what was sent, with the scheme of the credential only', async () => {
    const since = await service.switches.lastRequestSeq();
    await failure(
      api.apiRequest(api.versionedPath('/api/channels/x/last_read_message'), {
        method: 'POST',
        body: { messageId: '1768000000000000001' },
        headers: { 'X-Force-Refresh': '1' },
      }),
    );
    const [sent, ...rest] = await service.switches.requests({ since, path: '/api/channels/**' });
    expect(rest).toEqual([]);
    expect(sent).toMatchObject({
      method: 'POST',
      path: '/api/v1/channels/x/last_read_message',
      routePath: '/api/channels/x/last_read_message',
      userEmail: 'switches@example.test',
      body: { message_id: '1768000000000000001' },
      headers: { authorization: 'Bearer', 'x-force-refresh': '1' },
      status: 404,
    });
    expect(JSON.stringify(sent)).not.toContain(token);
  });

  it('fails tickets of one kind without touching the other', async () => {
    await service.switches.failNextTickets('stream', 1);
    const { activeWorkspaceId } = (await workspaces()) as { activeWorkspaceId: string };
    const gateway = () =>
      api.apiRequest(api.versionedPath(`/api/workspaces/${activeWorkspaceId}/realtime/ticket`));
    const stream = () =>
      api.apiRequest(api.versionedPath('/api/notifications/sse/ticket'), { method: 'POST' });
    await expect(gateway()).resolves.toMatchObject({ ticket: expect.any(String) });
    expect(await failure(stream())).toMatchObject({ statusCode: 503 });
    await expect(stream()).resolves.toMatchObject({ ticket: expect.any(String) });
  });

  it('seeds a room and a thread at once, and paces the agent', async () => {
    const { channelId } = (await api.apiRequest(api.versionedPath('/api/channels'), {
      method: 'POST',
      body: { message: '', name: 'Seeded', isThread: true },
    })) as { channelId: string };
    const room = await service.switches.seedMessages({ roomId: channelId, count: 120 });
    expect(room.ids).toHaveLength(120);
    expect(room.lastId).toBe(room.ids[119]);
    const replies = await service.switches.seedMessages({
      roomId: channelId,
      threadRootId: room.ids[0],
      count: 3,
      text: 'Reply',
    });
    type Page = { conversation: { messages: { id: string }[] }; nextBeforeMessageId?: string };
    const latest = (await api.apiRequest(
      api.versionedPath(`/api/messages/${channelId}/history?limit=100&replies_view=true`),
    )) as Page;
    expect(latest.conversation.messages.map((m) => m.id)).toEqual(room.ids.slice(20));
    expect(latest.nextBeforeMessageId).toBe(room.ids[20]);
    const thread = (await api.apiRequest(
      api.versionedPath(`/api/messages/${channelId}/replies/${room.ids[0]}/history`),
    )) as Page;
    expect(thread.conversation.messages.map((m) => m.id)).toEqual(replies.ids);

    await expect(
      service.switches.agentPace({ stepDelayMs: 0, chunkCount: 3 }),
    ).resolves.toMatchObject({ stepDelayMs: 0, chunkCount: 3, held: false });
    await expect(service.switches.holdAgent()).resolves.toMatchObject({ held: true });
    await expect(service.switches.agentPace({ chunkCount: null })).resolves.toMatchObject({
      chunkCount: null,
      held: true,
    });
    const usual = await service.switches.resetAgent();
    expect(usual).toMatchObject({ stepDelayMs: 150, chunkCount: null, held: false });
  });
});
