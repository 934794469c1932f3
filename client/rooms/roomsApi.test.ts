import { afterEach, describe, expect, it, vi } from 'vitest';
import { FetchError } from '../core/api';
import { installFakeFetch, jsonResponse, type RecordedRequest } from '../core/api/testing';
import { ENotificationLevel } from './roomRecords';
import { ERoomRole } from './roomRoles';
import { ERoomType } from './roomTypes';
import {
  batchAddRoomMembers,
  cancelChannelInvitation,
  canLeaveRoom,
  createRoom,
  deleteRoom,
  getRoomMembers,
  getRoomMembersByIds,
  getRoomMeta,
  removeRoomMember,
  searchChannels,
  searchRoomMembers,
  searchRoomMentions,
  updateLastReadMessageId,
  updateLastReadThreadReply,
  updateMemberRole,
  updateReplyNotification,
  updateRoomMeta,
  upsertLandingThread,
} from './roomsApi';

afterEach(() => vi.unstubAllGlobals());

const sent = (request: RecordedRequest) => {
  const url = new URL(request.url);
  const body = request.init.body === undefined ? undefined : JSON.parse(String(request.init.body));
  return [request.init.method ?? 'GET', url.pathname + url.search, body] as const;
};

describe('rooms requests', () => {
  it.each<[string, () => Promise<unknown>, string, string, unknown]>([
    [
      'create a thread',
      () => createRoom({ kind: ERoomType.Thread, name: 'Plan' }),
      'POST',
      '/api/v1/channels',
      { message: '', name: 'Plan', is_thread: true },
    ],
    [
      'create a channel with a first message',
      () => createRoom({ kind: ERoomType.Channel, name: 'ops', message: 'hi', dmUserIds: ['x'] }),
      'POST',
      '/api/v1/channels',
      { message: 'hi', name: 'ops', is_thread: false },
    ],
    [
      'create a DM',
      () => createRoom({ kind: ERoomType.DirectMessage, name: '', dmUserIds: ['u1', 'u2'] }),
      'POST',
      '/api/v1/channels',
      { message: '', name: '', is_thread: false, dm_user_ids: ['u1', 'u2'] },
    ],
    ['landing thread', upsertLandingThread, 'PUT', '/api/v1/channels/landing-thread', undefined],
    ['delete', () => deleteRoom('r/1'), 'DELETE', '/api/v1/channels/r%2F1', undefined],
    [
      'rename only',
      () => updateRoomMeta('r1', { name: 'New' }),
      'PUT',
      '/api/v1/channels/r1/meta',
      { name: 'New' },
    ],
    [
      'settings only',
      () => updateRoomMeta('r1', { repliesEnabled: false, model: 'nimbrelagent-max' }),
      'PUT',
      '/api/v1/channels/r1/meta',
      { replies_enabled: false, model: 'nimbrelagent-max' },
    ],
    [
      'batch add',
      () =>
        batchAddRoomMembers('r1', [
          {
            id: 'pending:a@x.test',
            email: 'a@x.test',
            role: ERoomRole.Guest,
            workspaceRole: 'GUEST',
            visibility: 'scoped',
          },
        ]),
      'POST',
      '/api/v1/channels/r1/members/batch',
      {
        members: [
          {
            id: 'pending:a@x.test',
            email: 'a@x.test',
            role: 'GUEST',
            workspace_role: 'GUEST',
            visibility: 'scoped',
          },
        ],
      },
    ],
    [
      'remove',
      () => removeRoomMember('r1', 'u1'),
      'DELETE',
      '/api/v1/channels/r1/members/u1',
      undefined,
    ],
    [
      'cancel invitation',
      () => cancelChannelInvitation('r1', 'a@x.test'),
      'POST',
      '/api/v1/channels/r1/invitations/cancel',
      { email: 'a@x.test' },
    ],
    [
      'change role',
      () => updateMemberRole('r1', 'u1', ERoomRole.Admin),
      'PATCH',
      '/api/v1/channels/r1/members/u1',
      { role: 'ADMIN' },
    ],
    [
      'read marker',
      () => updateLastReadMessageId('r1', 'm9'),
      'POST',
      '/api/v1/channels/r1/last_read_message',
      { message_id: 'm9' },
    ],
    [
      'reply read marker',
      () => updateLastReadThreadReply('r1', 'm1', 'm9'),
      'POST',
      '/api/v1/channels/r1/replies/m1/last_read_message',
      { message_id: 'm9' },
    ],
    [
      'reply notification level',
      () => updateReplyNotification('r1', 'm1', ENotificationLevel.Muted),
      'PATCH',
      '/api/v1/channels/r1/replies/m1/notification',
      { notification_level: 'MUTED' },
    ],
    [
      'channel search without a text',
      () => searchChannels({}),
      'GET',
      '/api/v1/channels/search?limit=10',
      undefined,
    ],
    [
      'channel search with a filter',
      () => searchChannels({ q: 'a&b', limit: 3, channelType: 'NON_DM' }),
      'GET',
      '/api/v1/channels/search?q=a%26b&limit=3&channel_type=NON_DM',
      undefined,
    ],
    [
      'member search',
      () => searchRoomMembers('r1', { q: 'an', cursor: '' }),
      'GET',
      '/api/v1/channels/r1/members/search?q=an&limit=20',
      undefined,
    ],
    [
      'mention search with an empty text and no workspace',
      () => searchRoomMentions('r1', { q: '' }),
      'GET',
      '/api/v1/channels/r1/mentions/search?q=&limit=5',
      undefined,
    ],
    [
      'mention search in order',
      () => searchRoomMentions('r1', { workspaceId: 'w1', q: 'jo', limit: 8 }),
      'GET',
      '/api/v1/channels/r1/mentions/search?workspace_id=w1&q=jo&limit=8',
      undefined,
    ],
  ])('%s', async (_, send, method, path, body) => {
    const { requests } = installFakeFetch(() => jsonResponse({ success: true, channel_id: 'c1' }));
    await send();
    expect(requests).toHaveLength(1);
    expect(sent(requests[0]!)).toEqual([method, path, body]);
  });

  it('reads rooms and members into the client shape', async () => {
    installFakeFetch((request) => {
      const path = new URL(request.url).pathname;
      if (path.endsWith('/meta')) {
        return jsonResponse({
          meta: {
            id: 'r1',
            ownership_level: 'administrator',
            channel_settings: { agent_settings: { default_agent: 'nimbrelagent-lite' } },
          },
        });
      }
      if (path.endsWith('/can-leave')) return jsonResponse({});
      if (path.endsWith('/members/search')) {
        return jsonResponse({ members: [{ user_id: 'u7', role: 'member' }], next_cursor: 'c2' });
      }
      return jsonResponse({
        members: [{ id: 'u1', role: 'owner', location_str: 'Oslo', is_invite_pending: false }],
      });
    });
    await expect(getRoomMeta('r1')).resolves.toEqual({
      id: 'r1',
      ownershipLevel: 'ADMIN',
      channelSettings: { agentSettings: { defaultAgent: 'nimbrelagent-lite' } },
    });
    await expect(getRoomMembers('r1')).resolves.toEqual([
      { id: 'u1', role: 'OWNER', locationStr: 'Oslo', isInvitePending: false },
    ]);
    await expect(searchRoomMembers('r1', {})).resolves.toEqual({
      members: [{ id: 'u7', role: 'MEMBER' }],
      nextCursor: 'c2',
    });
    // A missing answer means the service has nothing against leaving.
    await expect(canLeaveRoom('r1')).resolves.toBe(true);
  });

  it('keeps the by-ids map keyed by the ids as sent, and asks nothing for no ids', async () => {
    const { requests } = installFakeFetch(() =>
      jsonResponse({
        members: { user_one: { id: 'user_one', is_invite_pending: false, role: 'GUEST' } },
      }),
    );
    await expect(getRoomMembersByIds('r1', [])).resolves.toEqual({});
    expect(requests).toHaveLength(0);
    await expect(getRoomMembersByIds('r1', ['user_one', 'u2'])).resolves.toEqual({
      user_one: { id: 'user_one', isInvitePending: false, role: 'GUEST' },
    });
    expect(sent(requests[0]!)).toEqual([
      'POST',
      '/api/v1/channels/r1/members/by-ids',
      { ids: ['user_one', 'u2'] },
    ]);
  });

  it('an answer without members is an empty map', async () => {
    installFakeFetch(() => jsonResponse({}));
    await expect(getRoomMembersByIds('r1', ['u1'])).resolves.toEqual({});
  });

  describe('an answer of success false with HTTP 200 is a failure', () => {
    it.each<[string, () => Promise<unknown>]>([
      ['remove', () => removeRoomMember('r1', 'u1')],
      ['change role', () => updateMemberRole('r1', 'u1', ERoomRole.Member)],
      ['cancel invitation', () => cancelChannelInvitation('r1', 'a@x.test')],
      ['rename', () => updateRoomMeta('r1', { name: 'x' })],
    ])('%s raises the service text', async (_, send) => {
      installFakeFetch(() => jsonResponse({ success: false, message: 'Only owners may do that' }));
      const error = await send().then(
        () => undefined,
        (e: unknown) => e,
      );
      expect(error).toBeInstanceOf(FetchError);
      expect(error).toMatchObject({ message: 'Only owners may do that', isNetworkError: false });
    });

    it('without a text the message is empty, so callers show their own', async () => {
      installFakeFetch(() => jsonResponse({ success: false }));
      await expect(cancelChannelInvitation('r1', 'a@x.test')).rejects.toMatchObject({
        message: '',
      });
    });
  });

  it('a new room without an id is a failure, not a room called "undefined"', async () => {
    installFakeFetch(() => jsonResponse({ success: true }));
    await expect(createRoom({ kind: ERoomType.Thread, name: 'x' })).rejects.toBeInstanceOf(
      FetchError,
    );
  });
});
