import {
  apiRequest,
  FetchError,
  keysToCamelCase,
  versionedPath,
  type ApiRequestOptions,
} from '../core/api';
import { buildQuery, type QueryValue } from '../core/navigation/routeBuilders';
import type { ERoomRole } from './roomRoles';
import { ERoomType } from './roomTypes';
import {
  normalizeMember,
  normalizeRoom,
  type ENotificationLevel,
  type Room,
  type RoomMember,
} from './roomRecords';

// Ids come from the service and from links; encoding them keeps a stray "/" or "?" from
// reaching another path.
const segment = encodeURIComponent;

const CHANNELS = '/api/channels';

function roomPath(roomId: string, tail = ''): string {
  return versionedPath(`${CHANNELS}/${segment(roomId)}${tail}`);
}

function withQuery(path: string, pairs: ReadonlyArray<readonly [string, QueryValue]>): string {
  const query = buildQuery(pairs);
  return query ? `${path}?${query}` : path;
}

function serviceText(body: Record<string, unknown>): string {
  for (const key of ['message', 'error', 'detail']) {
    const value = body[key];
    if (typeof value === 'string' && value) return value;
  }
  return '';
}

/**
 * Every rooms request goes through here. An answer that says `success: false` is a refusal even
 * when it came with a 2xx status: it is raised as a `FetchError` carrying the service's text (or
 * an empty message, so callers show their own), never handed on as if the change had been made.
 */
async function roomsRequest<TBody extends object>(
  path: string,
  options: ApiRequestOptions = {},
): Promise<TBody> {
  const body = await apiRequest<TBody>(path, options);
  if (
    body !== null &&
    typeof body === 'object' &&
    (body as { success?: unknown }).success === false
  ) {
    const fields = body as Record<string, unknown>;
    throw new FetchError(serviceText(fields), {
      isNetworkError: false,
      code: typeof fields.code === 'string' ? fields.code : undefined,
    });
  }
  return body;
}

export interface CreateRoomInput {
  kind: ERoomType;
  name: string;
  /** The first message; empty when the room is made from the create dialog. */
  message?: string;
  /** DMs only: the people to talk with. */
  dmUserIds?: readonly string[];
}

/** Makes a room and resolves to its id. */
export async function createRoom({
  kind,
  name,
  message = '',
  dmUserIds,
}: CreateRoomInput): Promise<string> {
  const body = await roomsRequest<{ channelId: string }>(versionedPath(CHANNELS), {
    method: 'POST',
    body: {
      message,
      name,
      is_thread: kind === ERoomType.Thread,
      ...(kind === ERoomType.DirectMessage ? { dm_user_ids: dmUserIds ?? [] } : {}),
    },
  });
  return newRoomId(body);
}

// Without an id the caller would open a room that does not exist; that is a failure too.
function newRoomId(body: { channelId?: unknown }): string {
  if (typeof body.channelId === 'string' && body.channelId) return body.channelId;
  throw new FetchError('The answer named no room', { isNetworkError: false });
}

/** The user's reusable empty thread in the active workspace (made when there is none). */
export async function upsertLandingThread(): Promise<string> {
  const body = await roomsRequest<{ channelId: string }>(
    versionedPath(`${CHANNELS}/landing-thread`),
    { method: 'PUT' },
  );
  return newRoomId(body);
}

/** The user's reusable empty DM in the active workspace, where recipients are chosen. */
export async function getOrCreateLandingDM(signal?: AbortSignal): Promise<string> {
  const body = await roomsRequest<{ channelId: string }>(versionedPath(`${CHANNELS}/landing-dm`), {
    method: 'PUT',
    signal,
  });
  return newRoomId(body);
}

export async function deleteLandingDM(): Promise<void> {
  await roomsRequest(versionedPath(`${CHANNELS}/landing-dm`), { method: 'DELETE' });
}

export interface FoundDM {
  exists: boolean;
  channelId: string | null;
}

/** The DM of exactly these people and the signed-in user (who is not in `userIds`), if any. */
export async function findDM(userIds: readonly string[], signal?: AbortSignal): Promise<FoundDM> {
  const body = await roomsRequest<{ exists?: unknown; channelId?: unknown }>(
    versionedPath(`${CHANNELS}/find-dm`),
    { method: 'POST', body: { user_ids: userIds }, signal },
  );
  const channelId = typeof body.channelId === 'string' && body.channelId ? body.channelId : null;
  return { exists: body.exists === true && channelId !== null, channelId };
}

export async function deleteRoom(roomId: string): Promise<void> {
  await roomsRequest(roomPath(roomId), { method: 'DELETE' });
}

export async function getRoomMeta(roomId: string, signal?: AbortSignal): Promise<Room> {
  const body = await roomsRequest<{ meta?: Room | null }>(roomPath(roomId, '/meta'), { signal });
  if (!body.meta || typeof body.meta !== 'object') {
    throw new FetchError('The answer held no room', { isNetworkError: false });
  }
  return normalizeRoom(body.meta);
}

/** Only the fields given are sent; `model` is read back as the room's default agent. */
export interface RoomMetaUpdate {
  name?: string;
  repliesEnabled?: boolean;
  model?: string;
}

export async function updateRoomMeta(roomId: string, update: RoomMetaUpdate): Promise<void> {
  const body: Record<string, unknown> = {};
  if (update.name !== undefined) body.name = update.name;
  if (update.repliesEnabled !== undefined) body.replies_enabled = update.repliesEnabled;
  if (update.model !== undefined) body.model = update.model;
  await roomsRequest(roomPath(roomId, '/meta'), { method: 'PUT', body });
}

/** Everyone in the room, pending invitations included. */
export async function getRoomMembers(roomId: string, signal?: AbortSignal): Promise<RoomMember[]> {
  const body = await roomsRequest<{ members?: RoomMember[] }>(roomPath(roomId, '/members'), {
    signal,
  });
  return (body.members ?? []).map(normalizeMember);
}

/** The members among `ids`; people who are not in the room are absent from the map. */
export async function getRoomMembersByIds(
  roomId: string,
  ids: readonly string[],
  signal?: AbortSignal,
): Promise<Record<string, RoomMember>> {
  if (ids.length === 0) return {};
  // The map is keyed by user ids, which must reach us as they were sent.
  const body = await roomsRequest<{ members?: Record<string, unknown> | null }>(
    roomPath(roomId, '/members/by-ids'),
    { method: 'POST', body: { ids }, opaqueResponseKeys: ['members'], signal },
  );
  const members: Record<string, RoomMember> = {};
  if (body.members && typeof body.members === 'object') {
    for (const [id, value] of Object.entries(body.members)) {
      members[id] = normalizeMember(keysToCamelCase(value) as Partial<RoomMember>);
    }
  }
  return members;
}

export const SEARCH_CHANNELS_LIMIT = 10;
export const SEARCH_ROOM_MEMBERS_LIMIT = 20;
export const SEARCH_ROOM_MENTIONS_LIMIT = 5;

export interface ChannelSearch {
  q?: string;
  limit?: number;
  /** A conversation filter (`ESearchChannelType`). */
  channelType?: string;
}

export async function searchChannels(
  { q, limit = SEARCH_CHANNELS_LIMIT, channelType }: ChannelSearch,
  signal?: AbortSignal,
): Promise<Room[]> {
  const body = await roomsRequest<{ channels?: Room[] }>(
    withQuery(versionedPath(`${CHANNELS}/search`), [
      ['q', q || undefined],
      ['limit', String(limit)],
      ['channel_type', channelType || undefined],
    ]),
    { signal },
  );
  return (body.channels ?? []).map(normalizeRoom);
}

export interface RoomMemberSearch {
  q?: string;
  limit?: number;
  cursor?: string;
}

/** A page of members matching a text; paging fields of the answer are passed on as they are. */
export type RoomMemberSearchPage = Record<string, unknown> & { members: RoomMember[] };

export async function searchRoomMembers(
  roomId: string,
  { q, limit = SEARCH_ROOM_MEMBERS_LIMIT, cursor }: RoomMemberSearch,
  signal?: AbortSignal,
): Promise<RoomMemberSearchPage> {
  const body = await roomsRequest<Record<string, unknown> & { members?: RoomMember[] }>(
    withQuery(roomPath(roomId, '/members/search'), [
      ['q', q || undefined],
      ['limit', String(limit)],
      ['cursor', cursor || undefined],
    ]),
    { signal },
  );
  return { ...body, members: (body.members ?? []).map(normalizeMember) };
}

export interface RoomMentionSearch {
  workspaceId?: string;
  q?: string;
  limit?: number;
}

/** Candidates for the composer's mention menu, as the service gives them. */
export type RoomMentionCandidates = Record<string, unknown>;

export function searchRoomMentions(
  roomId: string,
  { workspaceId, q = '', limit = SEARCH_ROOM_MENTIONS_LIMIT }: RoomMentionSearch,
  signal?: AbortSignal,
): Promise<RoomMentionCandidates> {
  return roomsRequest<RoomMentionCandidates>(
    withQuery(roomPath(roomId, '/mentions/search'), [
      ['workspace_id', workspaceId],
      ['q', q],
      ['limit', String(limit)],
    ]),
    { signal },
  );
}

/** One person to add. People not yet in the workspace also get a workspace role. */
export interface RoomMemberToAdd {
  /** A user id, or "pending:" and the address for someone invited by e-mail. */
  id: string;
  email: string;
  role: ERoomRole;
  workspaceRole?: string;
  visibility?: string;
}

export interface BatchAddResult {
  addedCount: number;
  invitedCount: number;
  errorCount: number;
  results: { email: string; success: boolean; error?: string | null }[];
}

/**
 * Adds several people at once. Entries fail one by one inside the answer, so this resolves even
 * when some (or all) entries failed; read `errorCount` and `results`.
 */
export async function batchAddRoomMembers(
  roomId: string,
  members: readonly RoomMemberToAdd[],
): Promise<BatchAddResult> {
  const body = await roomsRequest<Partial<BatchAddResult>>(roomPath(roomId, '/members/batch'), {
    method: 'POST',
    body: { members },
  });
  return {
    addedCount: body.addedCount ?? 0,
    invitedCount: body.invitedCount ?? 0,
    errorCount: body.errorCount ?? 0,
    results: body.results ?? [],
  };
}

/** Removes a person; removing oneself leaves the room. */
export async function removeRoomMember(roomId: string, userId: string): Promise<void> {
  await roomsRequest(roomPath(roomId, `/members/${segment(userId)}`), { method: 'DELETE' });
}

/** Whether the user may leave (an owner may not while nobody else could own the room). */
export async function canLeaveRoom(roomId: string, signal?: AbortSignal): Promise<boolean> {
  const body = await roomsRequest<{ canLeave?: boolean }>(roomPath(roomId, '/members/can-leave'), {
    signal,
  });
  return body.canLeave !== false;
}

export async function cancelChannelInvitation(roomId: string, email: string): Promise<void> {
  await roomsRequest(roomPath(roomId, '/invitations/cancel'), { method: 'POST', body: { email } });
}

export async function updateMemberRole(
  roomId: string,
  userId: string,
  role: ERoomRole,
): Promise<void> {
  await roomsRequest(roomPath(roomId, `/members/${segment(userId)}`), {
    method: 'PATCH',
    body: { role },
  });
}

/** Moves the user's read marker of a room to `messageId`. */
export async function updateLastReadMessageId(roomId: string, messageId: string): Promise<void> {
  await roomsRequest(roomPath(roomId, '/last_read_message'), {
    method: 'POST',
    body: { message_id: messageId },
  });
}

/** Moves the user's read marker inside one reply thread. */
export async function updateLastReadThreadReply(
  roomId: string,
  replyRootId: string,
  messageId: string,
): Promise<void> {
  await roomsRequest(roomPath(roomId, `/replies/${segment(replyRootId)}/last_read_message`), {
    method: 'POST',
    body: { message_id: messageId },
  });
}

/** Follows or mutes one reply thread. */
export async function updateReplyNotification(
  roomId: string,
  replyRootId: string,
  level: ENotificationLevel,
): Promise<void> {
  await roomsRequest(roomPath(roomId, `/replies/${segment(replyRootId)}/notification`), {
    method: 'PATCH',
    body: { notification_level: level },
  });
}
