import { QueryObserver } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FetchError } from '../core/api';
import { installFakeFetch, jsonResponse, type RecordedRequest } from '../core/api/testing';
import { UNREAD_SUMMARY_KEY, type UnreadSummary } from '../notifications/unreadSummary';
import { UserQueryKeys } from '../workspace/userQueryKeys';
import { createExitMarkers, EXIT_MARK_MS } from './exitMarkers';
import { createRoomAccessGuard } from './roomAccess';
import { RoomQueryKeys } from './roomQueryKeys';
import type { Room } from './roomRecords';
import { ERoomRole } from './roomRoles';
import { createRoomWrites } from './roomWrites';
import { createTestQueryClient, dmPagesOf, layoutOf, room, threadPagesOf } from './testing';

const ME = 'me';

function setup({ open = 'r1' as string | null } = {}) {
  const client = createTestQueryClient();
  const navigate = vi.fn<(path: string) => void>();
  const log = { error: vi.fn() };
  const exitMarkers = createExitMarkers();
  const state = { workspaceId: 'w1', open };
  const writes = createRoomWrites({
    client,
    activeWorkspaceId: () => state.workspaceId,
    currentUserId: () => ME,
    exitMarkers,
    openRoomId: () => state.open,
    navigate,
    log,
  });
  const invalidated = (key: readonly unknown[]) =>
    client.getQueryState(key)?.isInvalidated === true;
  return { client, navigate, log, exitMarkers, state, writes, invalidated };
}

/** A fetch whose answers the test releases one by one. */
function heldFetch() {
  const held: { request: RecordedRequest; answer: (response: Response) => void }[] = [];
  const { requests } = installFakeFetch(
    (request) => new Promise<Response>((answer) => held.push({ request, answer })),
  );
  const next = async () => {
    await vi.waitFor(() => expect(held.length).toBeGreaterThan(0));
    return held.shift()!;
  };
  return { requests, next };
}

const failure = (promise: Promise<unknown>) =>
  promise.then(
    () => {
      throw new Error('expected a failure');
    },
    (error: unknown) => error,
  );

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('room meta update', () => {
  const layoutKey = RoomQueryKeys.channelsLayout('w1');
  const metaKey = RoomQueryKeys.roomMeta('r1');

  it('shows the change at once and reads everything again once the service agrees', async () => {
    const { client, writes, invalidated } = setup();
    const rooms = [
      room('r0'),
      room('r1', {
        name: 'Old',
        channelSettings: { agentSettings: { defaultAgent: 'nimbrelagent-pro' } },
      }),
    ];
    client.setQueryData(layoutKey, layoutOf(rooms));
    client.setQueryData(metaKey, rooms[1]);
    client.setQueryData(RoomQueryKeys.threads('w1', 'all'), threadPagesOf([room('r1')]));
    const fetch = heldFetch();

    const done = writes.updateRoomMeta({
      roomId: 'r1',
      update: { name: 'New', repliesEnabled: true, model: 'nimbrelagent-max' },
    });
    const put = await fetch.next();
    const patched = {
      name: 'New',
      repliesEnabled: true,
      channelSettings: { agentSettings: { defaultAgent: 'nimbrelagent-max' } },
    };
    expect(client.getQueryData<Room>(metaKey)).toMatchObject(patched);
    const section = client.getQueryData<ReturnType<typeof layoutOf>>(layoutKey)!.sections[0]!;
    expect(section.channels[1]).toMatchObject(patched);
    // The room beside it is the same record, not a copy.
    expect(section.channels[0]).toBe(rooms[0]);

    put.answer(jsonResponse({ success: true }));
    await done;
    expect([layoutKey, metaKey, RoomQueryKeys.threads('w1', 'all')].map(invalidated)).toEqual([
      true,
      true,
      true,
    ]);
  });

  it('on failure puts the saved copies back and then reads them again, keeping what arrived meanwhile', async () => {
    const { client, writes, invalidated } = setup();
    client.setQueryData(layoutKey, layoutOf([room('r1', { name: 'Old' })]));
    client.setQueryData(metaKey, room('r1', { name: 'Old' }));
    // The service's list by the time the change fails: a room was added meanwhile.
    const current = layoutOf([room('r1', { name: 'Old' }), room('r2')]);
    const shown = new QueryObserver(client, { queryKey: layoutKey, queryFn: async () => current });
    const unsubscribe = shown.subscribe(() => {});
    const fetch = heldFetch();

    const done = failure(writes.updateRoomMeta({ roomId: 'r1', update: { name: 'New' } }));
    (await fetch.next()).answer(jsonResponse({ error: 'Not allowed' }, 403));
    expect(await done).toMatchObject({ statusCode: 403 });

    expect(client.getQueryData<Room>(metaKey)?.name).toBe('Old');
    expect(invalidated(metaKey)).toBe(true);
    await vi.waitFor(() => expect(client.getQueryData(layoutKey)).toEqual(current));
    unsubscribe();
  });
});

describe('removing a member', () => {
  it.each<[string, string, string | null, Partial<Room> | undefined, string | undefined]>([
    ['leaving the open DM', ME, 'r1', { isDm: true }, '/d'],
    ['leaving the open live room', ME, 'r1', { isLive: true }, '/live'],
    ['leaving the open thread', ME, 'r1', { isThread: true }, '/r'],
    ['leaving from a row while another room is open', ME, 'r2', { isThread: true }, undefined],
    ['leaving from a row with no room open', ME, null, {}, undefined],
    ['removing someone else from the open room', 'u2', 'r1', {}, undefined],
  ])('%s', async (_, userId, open, kind, expected) => {
    const { client, writes, navigate, invalidated, exitMarkers } = setup({ open });
    client.setQueryData(RoomQueryKeys.roomMembers('r1'), []);
    client.setQueryData(RoomQueryKeys.channelsLayout('w1'), layoutOf([room('r1')]));
    installFakeFetch(() => jsonResponse({ success: true }));

    await writes.removeRoomMember({ roomId: 'r1', userId, room: kind });

    expect(navigate.mock.calls).toEqual(expected ? [[expected]] : []);
    expect(invalidated(RoomQueryKeys.roomMembers('r1'))).toBe(true);
    expect(invalidated(RoomQueryKeys.channelsLayout('w1'))).toBe(userId === ME);
    expect(exitMarkers.has('r1')).toBe(userId === ME);
  });

  it('refreshes the lists of the workspace that was active when leaving began', async () => {
    const { client, writes, state, invalidated } = setup();
    client.setQueryData(RoomQueryKeys.channelsLayout('w1'), layoutOf([room('r1')]));
    client.setQueryData(RoomQueryKeys.channelsLayout('w2'), layoutOf([]));
    const fetch = heldFetch();
    const done = writes.removeRoomMember({ roomId: 'r1', userId: ME });
    const request = await fetch.next();
    state.workspaceId = 'w2';
    request.answer(jsonResponse({ success: true }));
    await done;
    expect(invalidated(RoomQueryKeys.channelsLayout('w1'))).toBe(true);
    expect(invalidated(RoomQueryKeys.channelsLayout('w2'))).toBe(false);
  });

  it('an answer of success false changes nothing, is logged and reaches the caller', async () => {
    vi.useFakeTimers();
    const { client, writes, navigate, log, invalidated, exitMarkers } = setup();
    client.setQueryData(RoomQueryKeys.roomMembers('r1'), []);
    installFakeFetch(() => jsonResponse({ success: false, message: 'Owners cannot leave' }));

    const error = await failure(writes.removeRoomMember({ roomId: 'r1', userId: ME }));
    expect(error).toBeInstanceOf(FetchError);
    expect(error).toMatchObject({ message: 'Owners cannot leave' });
    expect(log.error).toHaveBeenCalledWith('Failed to remove room member:', error);
    expect(invalidated(RoomQueryKeys.roomMembers('r1'))).toBe(false);
    expect(navigate).not.toHaveBeenCalled();
    // The mark outlives the attempt by the grace period, then goes.
    expect(exitMarkers.has('r1')).toBe(true);
    await vi.advanceTimersByTimeAsync(EXIT_MARK_MS);
    expect(exitMarkers.has('r1')).toBe(false);
  });
});

describe('deleting a room', () => {
  it('drops the room, refreshes the lists, and hides the lost-access notice for 5 s', async () => {
    vi.useFakeTimers();
    const { client, writes, exitMarkers, invalidated } = setup();
    client.setQueryData(RoomQueryKeys.roomMeta('r1'), room('r1'));
    client.setQueryData(RoomQueryKeys.roomMembers('r1'), []);
    client.setQueryData(RoomQueryKeys.landingDM('w1'), 'dm1');
    client.setQueryData(RoomQueryKeys.dms('w1', 'all'), dmPagesOf([]));
    installFakeFetch(() => jsonResponse({ success: true }));
    const toasts: unknown[] = [];
    const guardFor = () =>
      createRoomAccessGuard({
        client,
        exitMarkers,
        markRoomNotificationsRead: vi.fn(),
        showToast: (toast) => toasts.push(toast),
        navigate: vi.fn(),
        currentPath: () => '/r/r1',
        t: (key) => key,
      });

    await writes.deleteRoom({ roomId: 'r1' });
    expect(client.getQueryCache().findAll({ queryKey: RoomQueryKeys.room('r1') })).toEqual([]);
    expect(client.getQueryData(RoomQueryKeys.landingDM('w1'))).toBeUndefined();
    expect(invalidated(RoomQueryKeys.dms('w1', 'all'))).toBe(true);

    const gone = new FetchError('Not found', { statusCode: 404 });
    await vi.advanceTimersByTimeAsync(EXIT_MARK_MS - 1);
    expect(guardFor().handleMetaError('r1', gone)).toBe(true);
    expect(toasts).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    guardFor().handleMetaError('r1', gone);
    expect(toasts).toHaveLength(1);
  });
});

describe('read marker', () => {
  const summary: UnreadSummary = {
    unreadCountGlobal: 5,
    unreadByChannel: { r1: 3, r2: 2 },
    unreadMsgCountByChannel: { r1: 7 },
    unreadMentionCountByChannel: { r1: 1 },
    unreadDmMsgCount: 7,
    unreadThreadMsgCount: 0,
    unreadThreadMentionCount: 0,
  };

  function seed(client: ReturnType<typeof setup>['client']) {
    client.setQueryData(UNREAD_SUMMARY_KEY, summary);
    client.setQueryData(RoomQueryKeys.channelsLayout('w1'), layoutOf([room('r1')]));
    client.setQueryData(RoomQueryKeys.dms('w1', 'all'), dmPagesOf([room('d9')], [room('r1')]));
    client.setQueryData(RoomQueryKeys.threads('w1', 'starred'), threadPagesOf([room('r1')]));
  }

  it('clears the room from the unread summary and moves the marker in every list at once', async () => {
    const { client, writes, invalidated } = setup();
    seed(client);
    const fetch = heldFetch();
    const done = writes.updateLastReadMessageId({ roomId: 'r1', messageId: 'm9' });
    const request = await fetch.next();

    expect(client.getQueryData(UNREAD_SUMMARY_KEY)).toEqual({
      ...summary,
      unreadCountGlobal: 2,
      unreadByChannel: { r2: 2 },
      unreadMsgCountByChannel: {},
      unreadMentionCountByChannel: {},
    });
    const dms = client.getQueryData<ReturnType<typeof dmPagesOf>>(RoomQueryKeys.dms('w1', 'all'))!;
    expect(dms.pages[1]!.dms![0]!.lastReadMessageId).toBe('m9');
    expect(dms.pageParams).toEqual([undefined, 'cursor1']);
    const starred = client.getQueryData<ReturnType<typeof threadPagesOf>>(
      RoomQueryKeys.threads('w1', 'starred'),
    )!;
    expect(starred.pages[0]!.channels![0]!.lastReadMessageId).toBe('m9');

    request.answer(jsonResponse({ success: true }));
    await done;
    expect(invalidated(UNREAD_SUMMARY_KEY)).toBe(true);
  });

  it('puts every cache back when the service refuses, then reads the summary again', async () => {
    const { client, writes, invalidated } = setup();
    seed(client);
    const before = client
      .getQueryCache()
      .findAll()
      .map((q) => [q.queryKey, q.state.data]);
    installFakeFetch(() => jsonResponse({ error: 'down' }, 500));
    await failure(writes.updateLastReadMessageId({ roomId: 'r1', messageId: 'm9' }));
    expect(
      client
        .getQueryCache()
        .findAll()
        .map((q) => [q.queryKey, q.state.data]),
    ).toEqual(before);
    expect(invalidated(UNREAD_SUMMARY_KEY)).toBe(true);
  });

  it('a summary that has never been read stays unread', async () => {
    const { client, writes } = setup();
    installFakeFetch(() => jsonResponse({ success: true }));
    await writes.updateLastReadMessageId({ roomId: 'r1', messageId: 'm9' });
    expect(client.getQueryData(UNREAD_SUMMARY_KEY)).toBeUndefined();
  });
});

describe('member list writes', () => {
  beforeEach(() => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });

  it.each([
    ['nobody added', { added_count: 0, invited_count: 0, error_count: 2 }, false],
    ['one invited', { added_count: 0, invited_count: 1, error_count: 0 }, true],
  ])('batch add with %s', async (_, counts, refreshed) => {
    const { client, writes, invalidated } = setup();
    const members = [
      { id: 'u1', email: 'u1@x.test', role: ERoomRole.Member },
      { id: 'pending:n@x.test', email: 'n@x.test', role: ERoomRole.Guest, workspaceRole: 'GUEST' },
    ];
    const membersQuery = vi.fn(async () => []);
    client.setQueryData(RoomQueryKeys.roomMembers('r1'), []);
    client
      .getQueryCache()
      .find({ queryKey: RoomQueryKeys.roomMembers('r1') })!
      .setOptions({
        queryKey: RoomQueryKeys.roomMembers('r1'),
        queryFn: membersQuery,
      });
    client.setQueryData(RoomQueryKeys.roomMember('r1', 'u1'), null);
    client.setQueryData(UserQueryKeys.contactMembership('u1', 'w1'), { isMember: false, role: '' });
    installFakeFetch(() => jsonResponse({ ...counts, results: [] }));

    await expect(writes.batchAddRoomMembers({ roomId: 'r1', members })).resolves.toMatchObject({
      addedCount: counts.added_count,
      invitedCount: counts.invited_count,
    });
    // The member list is read even though no screen shows it.
    await vi.waitFor(() => expect(membersQuery).toHaveBeenCalledTimes(refreshed ? 1 : 0));
    expect(invalidated(RoomQueryKeys.roomMember('r1', 'u1'))).toBe(refreshed);
    expect(invalidated(UserQueryKeys.contactMembership('u1', 'w1'))).toBe(refreshed);
  });

  it('cancelling an invitation has the list stale before the caller hears of success', async () => {
    const { client, writes, invalidated } = setup();
    client.setQueryData(RoomQueryKeys.roomMembers('r1'), []);
    installFakeFetch(() => jsonResponse({ success: true }));
    await writes.cancelChannelInvitation({ roomId: 'r1', email: 'a@x.test' });
    expect(invalidated(RoomQueryKeys.roomMembers('r1'))).toBe(true);
  });

  it('a role change refused with success false leaves the list as it was', async () => {
    const { client, writes, invalidated, log } = setup();
    client.setQueryData(RoomQueryKeys.roomMembers('r1'), []);
    installFakeFetch(() => jsonResponse({ success: false }));
    await failure(writes.updateMemberRole({ roomId: 'r1', userId: 'u1', role: ERoomRole.Admin }));
    expect(invalidated(RoomQueryKeys.roomMembers('r1'))).toBe(false);
    expect(log.error).toHaveBeenCalledWith('Failed to update member role:', expect.any(FetchError));
  });
});
