import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type * as ApiModule from '../../client/core/api';
import type * as LoaderModule from '../../client/rooms/memberLoader';
import type * as AccessModule from '../../client/rooms/roomAccess';
import type * as RoomsApiModule from '../../client/rooms/roomsApi';
import { getRepliesEnabled } from '../../client/rooms/repliesRule';
import { ERoomRole } from '../../client/rooms/roomRoles';
import { ERoomType } from '../../client/rooms/roomTypes';
import { signInOverApi, type ApiUser } from '../support/api-user';
import { APP_ORIGIN } from '../support/paths';
import { startService, type Service } from '../support/service';

// The client's real rooms requests against the real stand-in: paths, bodies, answer shapes and
// the refusals the service owes every rule the client enforces by hiding a control.
describe('rooms requests against the stand-in service', () => {
  let service: Service;
  let api: typeof ApiModule;
  let rooms: typeof RoomsApiModule;
  let loaders: typeof LoaderModule;
  let isRoomAccessLost: typeof AccessModule.isRoomAccessLost;
  let owner: ApiUser;
  let member: ApiUser;
  let outsider: ApiUser;
  let serial = 0;

  /** Every request from here on carries this person's token. */
  const as = (user: ApiUser) => api.setAccessTokenGetter(() => user.token);

  const failure = async (promise: Promise<unknown>): Promise<ApiModule.FetchError> => {
    try {
      await promise;
    } catch (error) {
      expect(error).toBeInstanceOf(api.FetchError);
      return error as ApiModule.FetchError;
    }
    throw new Error('expected the request to fail');
  };

  const raw = async (user: ApiUser, method: string, path: string, body?: unknown) => {
    const res = await fetch(service.origin + path, {
      method,
      headers: { Authorization: `Bearer ${user.token}`, 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = (await res.json()) as Record<string, unknown>;
    if (!res.ok) throw new Error(`${method} ${path}: HTTP ${res.status} ${JSON.stringify(json)}`);
    return json;
  };

  const person = (name: string) => signInOverApi(service.origin, APP_ORIGIN, `${name}@rooms.test`);

  /** A channel of the owner's workspace, made through the client's request. */
  const newChannel = async (name = `room ${++serial}`) => {
    as(owner);
    return rooms.createRoom({ kind: ERoomType.Channel, name });
  };

  const addMember = async (roomId: string) => {
    as(owner);
    return rooms.batchAddRoomMembers(roomId, [
      { id: member.userId, email: member.email, role: ERoomRole.Member },
    ]);
  };

  beforeAll(async () => {
    // Channels exist only in team workspaces, and only the demo data set has one: its owner
    // makes the rooms here.
    service = await startService({ seed: 'demo' });
    // The settings are read once, when the API module is first loaded: point them at this
    // service before any client module that reaches it is imported.
    (globalThis as { __RUNTIME_ENV__?: unknown }).__RUNTIME_ENV__ = { apiUrl: service.origin };
    api = await import('../../client/core/api');
    rooms = await import('../../client/rooms/roomsApi');
    loaders = await import('../../client/rooms/memberLoader');
    ({ isRoomAccessLost } = await import('../../client/rooms/roomAccess'));
    [owner, member, outsider] = await Promise.all([
      signInOverApi(service.origin, APP_ORIGIN, 'avery@example.test'),
      person('member'),
      person('outsider'),
    ]);
    const { workspaces } = (await raw(owner, 'GET', '/api/v1/users/me/workspaces')) as {
      workspaces: { id: string; type: string; role: string }[];
    };
    const team = workspaces.find((w) => w.type === 'TEAM' && w.role === 'OWNER');
    if (!team) throw new Error('the demo data set has no team workspace owned by its first person');
    owner = { ...owner, workspaceId: team.id };
    await raw(owner, 'POST', '/api/v1/users/active_workspace', { workspace_id: team.id });
    // The member joins the owner's workspace the way an invited person does.
    const { invitation } = (await raw(
      owner,
      'POST',
      `/api/v1/users/workspaces/${owner.workspaceId}/invitations`,
      { email: member.email, role: 'MEMBER' },
    )) as { invitation: { token: string } };
    await raw(member, 'POST', `/api/v1/users/invitations/${invitation.token}/accept`);
    await raw(member, 'POST', '/api/v1/users/active_workspace', {
      workspace_id: owner.workspaceId,
    });
  });
  afterAll(async () => {
    api?.clearSessionHooks();
    await service?.close();
  });

  it('creates a room, reads its meta and writes its settings back', async () => {
    const roomId = await newChannel('Launch plan');
    as(owner);
    const meta = await rooms.getRoomMeta(roomId);
    expect(meta).toMatchObject({
      id: roomId,
      name: 'Launch plan',
      isDm: false,
      isThread: false,
      ownershipLevel: ERoomRole.Owner,
    });
    expect(Object.keys(meta).filter((key) => key.includes('_'))).toEqual([]);

    await rooms.updateRoomMeta(roomId, { name: 'Launch day' });
    await rooms.updateRoomMeta(roomId, { repliesEnabled: true, model: 'nimbrelagent-max' });
    const after = await rooms.getRoomMeta(roomId);
    expect(after).toMatchObject({
      name: 'Launch day',
      repliesEnabled: true,
      channelSettings: { agentSettings: { defaultAgent: 'nimbrelagent-max' } },
    });
    expect(getRepliesEnabled(after)).toBe(true);

    const thread = await rooms.createRoom({ kind: ERoomType.Thread, name: 'Notes' });
    const threadMeta = await rooms.getRoomMeta(thread);
    expect(threadMeta).toMatchObject({ isThread: true, isDm: false });
    expect(getRepliesEnabled(threadMeta)).toBe(false);
  });

  it('adds, lists, looks up, promotes and removes members', async () => {
    const roomId = await newChannel();
    const pendingEmail = `guest${serial}@elsewhere.test`;
    as(owner);
    const added = await rooms.batchAddRoomMembers(roomId, [
      { id: member.userId, email: member.email, role: ERoomRole.Member },
      {
        id: `pending:${pendingEmail}`,
        email: pendingEmail,
        role: ERoomRole.Guest,
        workspaceRole: 'GUEST',
        visibility: 'scoped',
      },
    ]);
    expect(added).toMatchObject({ addedCount: 1, invitedCount: 1, errorCount: 0 });
    expect(added.results.map((r) => [r.email, r.success])).toEqual(
      expect.arrayContaining([
        [member.email, true],
        [pendingEmail, true],
      ]),
    );

    const list = await rooms.getRoomMembers(roomId);
    expect(list.find((m) => m.id === owner.userId)).toMatchObject({ role: ERoomRole.Owner });
    expect(list.find((m) => m.id === member.userId)).toMatchObject({
      role: ERoomRole.Member,
      email: member.email,
      isInvitePending: false,
    });
    expect(list.find((m) => m.email === pendingEmail)).toMatchObject({ isInvitePending: true });

    // The loader's lookups of one turn: one by-ids request per room; strangers answer null.
    const loader = loaders.createRoomMemberLoader();
    const [me, them, stranger] = await Promise.all([
      loader.load(roomId, owner.userId),
      loader.load(roomId, member.userId),
      loader.load(roomId, outsider.userId),
    ]);
    expect([me?.role, them?.role, stranger]).toEqual([ERoomRole.Owner, ERoomRole.Member, null]);
    await expect(rooms.getRoomMembersByIds(roomId, [member.userId])).resolves.toEqual({
      [member.userId]: expect.objectContaining({ id: member.userId }),
    });

    await rooms.updateMemberRole(roomId, member.userId, ERoomRole.Admin);
    await rooms.cancelChannelInvitation(roomId, pendingEmail);
    const changed = await rooms.getRoomMembers(roomId);
    expect(changed.find((m) => m.id === member.userId)?.role).toBe(ERoomRole.Admin);
    expect(changed.some((m) => m.email === pendingEmail)).toBe(false);

    // Nothing to cancel is a failure, never a silent success.
    await failure(rooms.cancelChannelInvitation(roomId, pendingEmail));

    await rooms.removeRoomMember(roomId, member.userId);
    as(member);
    expect(isRoomAccessLost(await failure(rooms.getRoomMeta(roomId)))).toBe(true);
  });

  it('a batch with failed entries still resolves, with the failures listed', async () => {
    const roomId = await newChannel();
    as(owner);
    const added = await rooms.batchAddRoomMembers(roomId, [
      { id: member.userId, email: member.email, role: ERoomRole.Member },
      { id: 'pending:not-an-address', email: 'not-an-address', role: ERoomRole.Guest },
    ]);
    expect(added).toMatchObject({ addedCount: 1, invitedCount: 0, errorCount: 1 });
    expect(added.results.find((r) => !r.success)).toMatchObject({
      email: 'not-an-address',
      error: expect.stringMatching(/\S/),
    });
  });

  it('a room the caller cannot read answers null to the loader without failing another room', async () => {
    const shared = await newChannel();
    await addMember(shared);
    const closed = await newChannel();
    as(member);
    const loader = loaders.createRoomMemberLoader();
    const [inClosed, inShared] = await Promise.all([
      loader.load(closed, owner.userId),
      loader.load(shared, owner.userId),
    ]);
    expect(inClosed).toBeNull();
    expect(inShared?.id).toBe(owner.userId);
  });

  it('refuses what a plain member may not do, with a clear text', async () => {
    const roomId = await newChannel();
    await addMember(roomId);
    as(member);
    expect((await rooms.getRoomMeta(roomId)).ownershipLevel).toBe(ERoomRole.Member);
    for (const attempt of [
      () => rooms.updateRoomMeta(roomId, { name: 'Mine now' }),
      () => rooms.deleteRoom(roomId),
      () => rooms.updateMemberRole(roomId, owner.userId, ERoomRole.Guest),
      () => rooms.removeRoomMember(roomId, owner.userId),
    ]) {
      const error = await failure(attempt());
      expect(error.statusCode).toBe(403);
      expect(error.message).not.toMatch(/^HTTP /);
    }
  });

  it('answers 403 to a non-member and 404 for an unknown or deleted room', async () => {
    const roomId = await newChannel();
    as(outsider);
    expect((await failure(rooms.getRoomMeta(roomId))).statusCode).toBe(403);
    expect((await failure(rooms.getRoomMembers(roomId))).statusCode).toBe(403);

    as(owner);
    expect(
      (await failure(rooms.getRoomMeta('00000000-0000-4000-8000-00000000dead'))).statusCode,
    ).toBe(404);
    await rooms.deleteRoom(roomId);
    const gone = await failure(rooms.getRoomMeta(roomId));
    expect(isRoomAccessLost(gone)).toBe(true);
  });

  it('lets a member leave, and tells an owner whether leaving is possible', async () => {
    const roomId = await newChannel();
    await addMember(roomId);
    as(owner);
    expect(typeof (await rooms.canLeaveRoom(roomId))).toBe('boolean');
    as(member);
    await expect(rooms.canLeaveRoom(roomId)).resolves.toBe(true);
    await rooms.removeRoomMember(roomId, member.userId);
    expect((await failure(rooms.getRoomMeta(roomId))).statusCode).toBe(403);
  });

  it('keeps the highest read marker', async () => {
    const roomId = await newChannel();
    as(owner);
    await rooms.updateLastReadMessageId(roomId, '1700000000000000002');
    await rooms.updateLastReadMessageId(roomId, '1700000000000000001');
    expect((await rooms.getRoomMeta(roomId)).lastReadMessageId).toBe('1700000000000000002');
  });

  it('finds members by name', async () => {
    const roomId = await newChannel();
    await addMember(roomId);
    as(owner);
    const page = await rooms.searchRoomMembers(roomId, { q: 'member' });
    expect(page.members.map((m) => m.id)).toContain(member.userId);
  });
});
