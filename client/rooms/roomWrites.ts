import type { QueryClient, QueryKey } from '@tanstack/react-query';
import {
  UNREAD_SUMMARY_KEY,
  withoutRoomUnread,
  type UnreadSummary,
} from '../notifications/unreadSummary';
import { UserQueryKeys } from '../workspace/userQueryKeys';
import type { ExitMarkers } from './exitMarkers';
import { patchRoomInLists, replaceEntry, restoreEntries, type SavedEntry } from './roomListPatch';
import { RoomQueryKeys } from './roomQueryKeys';
import type { Room } from './roomRecords';
import type { ERoomRole } from './roomRoles';
import { getRoomListRoute } from './roomRoutes';
import {
  batchAddRoomMembers,
  cancelChannelInvitation,
  createRoom,
  deleteRoom,
  removeRoomMember,
  updateLastReadMessageId,
  updateMemberRole,
  updateRoomMeta,
  type BatchAddResult,
  type CreateRoomInput,
  type RoomMemberToAdd,
  type RoomMetaUpdate,
} from './roomsApi';
import type { RoomKindFlags } from './roomTypes';

/** What the room writes need from the window they run in. */
export interface RoomWriteEnvironment {
  client: QueryClient;
  activeWorkspaceId: () => string | null | undefined;
  currentUserId: () => string | null | undefined;
  exitMarkers: ExitMarkers;
  /** The room whose screen is open now, if any. */
  openRoomId: () => string | null | undefined;
  navigate: (path: string) => void;
  log?: Pick<Console, 'error'>;
}

interface WriteContext<I> {
  env: RoomWriteEnvironment;
  input: I;
  /** The workspace that was active when the write began; a switch meanwhile does not move it. */
  workspaceId: string | null | undefined;
}

/**
 * One write and how it keeps the query cache true: what happens before the request, on success,
 * on failure, and afterwards either way. Errors always reach the caller after the failure step,
 * so screens decide what the user sees.
 */
interface RoomWrite<I, R, S = void> {
  send: (input: I) => Promise<R>;
  before?: (ctx: WriteContext<I>) => S | Promise<S>;
  onSuccess?: (ctx: WriteContext<I>, result: R, saved: S) => unknown;
  onFailure?: (ctx: WriteContext<I>, error: unknown, saved: S) => unknown;
  afterwards?: (ctx: WriteContext<I>, saved: S) => unknown;
  /** Logged with the error when the request fails. */
  failureLog?: string;
}

async function runRoomWrite<I, R, S>(
  write: RoomWrite<I, R, S>,
  env: RoomWriteEnvironment,
  input: I,
): Promise<R> {
  const ctx: WriteContext<I> = { env, input, workspaceId: env.activeWorkspaceId() };
  const saved = (await write.before?.(ctx)) as S;
  try {
    let result: R;
    try {
      result = await write.send(input);
    } catch (error) {
      if (write.failureLog) (env.log ?? console).error(write.failureLog, error);
      await write.onFailure?.(ctx, error, saved);
      throw error;
    }
    await write.onSuccess?.(ctx, result, saved);
    return result;
  } finally {
    await write.afterwards?.(ctx, saved);
  }
}

/** Marks entries stale; the screens showing them read again in the background. */
function invalidate(client: QueryClient, ...keys: QueryKey[]): void {
  for (const queryKey of keys) void client.invalidateQueries({ queryKey });
}

/** A workspace's layout, or every workspace's when none is known. */
const layoutKey = (workspaceId: string | null | undefined): QueryKey =>
  workspaceId ? RoomQueryKeys.channelsLayout(workspaceId) : ['room', 'channelsLayout'];

export interface DeleteRoomInput {
  roomId: string;
}

export interface UpdateRoomMetaInput {
  roomId: string;
  update: RoomMetaUpdate;
}

export interface RemoveRoomMemberInput {
  roomId: string;
  userId: string;
  /** The room's kind decides which list the user lands on after leaving. */
  room?: RoomKindFlags | null;
}

export interface BatchAddRoomMembersInput {
  roomId: string;
  members: readonly RoomMemberToAdd[];
}

export interface UpdateMemberRoleInput {
  roomId: string;
  userId: string;
  role: ERoomRole;
}

export interface CancelInvitationInput {
  roomId: string;
  email: string;
}

export interface ReadMarkerInput {
  roomId: string;
  messageId: string;
}

function metaPatch(update: RoomMetaUpdate): ((room: Room) => Room) | undefined {
  const { name, repliesEnabled, model } = update;
  if (name === undefined && repliesEnabled === undefined && model === undefined) return undefined;
  return (room) => ({
    ...room,
    ...(name !== undefined ? { name } : {}),
    ...(repliesEnabled !== undefined ? { repliesEnabled } : {}),
    ...(model !== undefined
      ? { channelSettings: { ...room.channelSettings, agentSettings: { defaultAgent: model } } }
      : {}),
  });
}

/** The cache upkeep of every room write, one row per write. */
export const ROOM_WRITES = {
  createRoom: {
    send: createRoom,
    onSuccess: ({ env, workspaceId }) =>
      invalidate(
        env.client,
        RoomQueryKeys.channelsLayout(workspaceId),
        RoomQueryKeys.threadsAllFilters(workspaceId),
      ),
  } satisfies RoomWrite<CreateRoomInput, string>,

  deleteRoom: {
    send: ({ roomId }) => deleteRoom(roomId),
    before: ({ env, input }) => env.exitMarkers.mark(input.roomId),
    onSuccess: ({ env, input, workspaceId }) => {
      env.client.removeQueries({ queryKey: RoomQueryKeys.room(input.roomId) });
      env.client.removeQueries({ queryKey: RoomQueryKeys.landingDM(workspaceId) });
      invalidate(
        env.client,
        RoomQueryKeys.channelsLayout(workspaceId),
        RoomQueryKeys.dmsAllFilters(workspaceId),
        RoomQueryKeys.threadsAllFilters(workspaceId),
      );
    },
    afterwards: ({ env, input }) => env.exitMarkers.unmark(input.roomId),
  } satisfies RoomWrite<DeleteRoomInput, void>,

  updateRoomMeta: {
    send: ({ roomId, update }) => updateRoomMeta(roomId, update),
    before: async ({ env, input, workspaceId }): Promise<SavedEntry[]> => {
      const metaKey = RoomQueryKeys.roomMeta(input.roomId);
      // A fetch already under way would land after the patch and undo it.
      await Promise.all([
        env.client.cancelQueries({ queryKey: layoutKey(workspaceId) }),
        env.client.cancelQueries({ queryKey: metaKey }),
      ]);
      const patch = metaPatch(input.update);
      if (!patch) return [];
      return [
        ...patchRoomInLists(
          env.client,
          { workspaceId, threads: false, dms: false },
          input.roomId,
          patch,
        ),
        ...replaceEntry<Room>(env.client, metaKey, patch),
      ];
    },
    onSuccess: ({ env, input, workspaceId }) =>
      invalidate(
        env.client,
        RoomQueryKeys.roomMeta(input.roomId),
        layoutKey(workspaceId),
        RoomQueryKeys.threadsAllFilters(workspaceId),
        RoomQueryKeys.dmsAllFilters(workspaceId),
      ),
    // The saved copies may be older than what the service holds now (another change may have
    // arrived meanwhile), so they only stand in until both are read again.
    onFailure: ({ env, input, workspaceId }, _error, saved) => {
      restoreEntries(env.client, saved);
      invalidate(env.client, RoomQueryKeys.roomMeta(input.roomId), layoutKey(workspaceId));
    },
  } satisfies RoomWrite<UpdateRoomMetaInput, void, SavedEntry[]>,

  removeRoomMember: {
    send: ({ roomId, userId }) => removeRoomMember(roomId, userId),
    before: ({ env, input }) => {
      const leaving = !!input.userId && input.userId === env.currentUserId();
      if (leaving) env.exitMarkers.mark(input.roomId);
      return leaving;
    },
    onSuccess: ({ env, input, workspaceId }, _result, leaving) => {
      invalidate(
        env.client,
        RoomQueryKeys.roomMembers(input.roomId),
        RoomQueryKeys.roomMember(input.roomId, input.userId),
        ...(leaving
          ? [
              RoomQueryKeys.channelsLayout(workspaceId),
              RoomQueryKeys.threadsAllFilters(workspaceId),
            ]
          : []),
      );
      // Leaving from a list row while another room is open must not pull the user away from it.
      if (leaving && env.openRoomId() === input.roomId) env.navigate(getRoomListRoute(input.room));
    },
    afterwards: ({ env, input }, leaving) => {
      if (leaving) env.exitMarkers.unmark(input.roomId);
    },
    failureLog: 'Failed to remove room member:',
  } satisfies RoomWrite<RemoveRoomMemberInput, void, boolean>,

  batchAddRoomMembers: {
    send: ({ roomId, members }) => batchAddRoomMembers(roomId, members),
    onSuccess: ({ env, input, workspaceId }, result) => {
      if (result.addedCount <= 0 && result.invitedCount <= 0) return;
      // Read again even when no screen shows the list, so the next one opens up to date.
      void env.client.refetchQueries({
        queryKey: RoomQueryKeys.roomMembers(input.roomId),
        type: 'all',
      });
      invalidate(
        env.client,
        ...input.members.flatMap((member) => [
          RoomQueryKeys.roomMember(input.roomId, member.id),
          UserQueryKeys.contactMembership(member.id, workspaceId),
        ]),
      );
    },
    failureLog: 'Failed to batch add room members:',
  } satisfies RoomWrite<BatchAddRoomMembersInput, BatchAddResult>,

  updateMemberRole: {
    send: ({ roomId, userId, role }) => updateMemberRole(roomId, userId, role),
    onSuccess: ({ env, input }) =>
      invalidate(
        env.client,
        RoomQueryKeys.roomMembers(input.roomId),
        RoomQueryKeys.roomMember(input.roomId, input.userId),
      ),
    failureLog: 'Failed to update member role:',
  } satisfies RoomWrite<UpdateMemberRoleInput, void>,

  cancelChannelInvitation: {
    send: ({ roomId, email }) => cancelChannelInvitation(roomId, email),
    // Awaited, so the caller's list is fresh by the time it hears of success.
    onSuccess: ({ env, input }) =>
      env.client.invalidateQueries({ queryKey: RoomQueryKeys.roomMembers(input.roomId) }),
    failureLog: 'Failed to cancel invitation:',
  } satisfies RoomWrite<CancelInvitationInput, void>,

  updateLastReadMessageId: {
    send: ({ roomId, messageId }) => updateLastReadMessageId(roomId, messageId),
    before: async ({ env, input }): Promise<SavedEntry[]> => {
      await env.client.cancelQueries({ queryKey: UNREAD_SUMMARY_KEY });
      return [
        ...replaceEntry<UnreadSummary>(env.client, UNREAD_SUMMARY_KEY, (summary) =>
          withoutRoomUnread(summary, input.roomId),
        ),
        ...patchRoomInLists(env.client, {}, input.roomId, {
          lastReadMessageId: input.messageId,
        }),
      ];
    },
    onFailure: ({ env }, _error, saved) => restoreEntries(env.client, saved),
    afterwards: ({ env }) => invalidate(env.client, UNREAD_SUMMARY_KEY),
  } satisfies RoomWrite<ReadMarkerInput, void, SavedEntry[]>,
};

/** The room writes bound to one window's cache, navigation and user. */
export function createRoomWrites(env: RoomWriteEnvironment) {
  const run =
    <I, R, S>(write: RoomWrite<I, R, S>) =>
    (input: I): Promise<R> =>
      runRoomWrite(write, env, input);
  return {
    createRoom: run<CreateRoomInput, string, void>(ROOM_WRITES.createRoom),
    deleteRoom: run<DeleteRoomInput, void, void>(ROOM_WRITES.deleteRoom),
    updateRoomMeta: run<UpdateRoomMetaInput, void, SavedEntry[]>(ROOM_WRITES.updateRoomMeta),
    removeRoomMember: run<RemoveRoomMemberInput, void, boolean>(ROOM_WRITES.removeRoomMember),
    batchAddRoomMembers: run<BatchAddRoomMembersInput, BatchAddResult, void>(
      ROOM_WRITES.batchAddRoomMembers,
    ),
    updateMemberRole: run<UpdateMemberRoleInput, void, void>(ROOM_WRITES.updateMemberRole),
    cancelChannelInvitation: run<CancelInvitationInput, void, void>(
      ROOM_WRITES.cancelChannelInvitation,
    ),
    updateLastReadMessageId: run<ReadMarkerInput, void, SavedEntry[]>(
      ROOM_WRITES.updateLastReadMessageId,
    ),
  };
}

export type RoomWrites = ReturnType<typeof createRoomWrites>;
