import { apiRequest, versionedPath } from '../../core/api';
import { MESSAGES_PATH, normalizeMessage } from '../history/messagesApi';
import type { MessageRecord, ReactionEntry } from '../messages/messageRecord';

// Ids come from the service and from links; encoding keeps a stray "/" or "?" from reaching
// another path.
const segment = encodeURIComponent;

function messagePath(roomId: string, tail: string): string {
  return versionedPath(`${MESSAGES_PATH}/${segment(roomId)}${tail}`);
}

export interface MessagePermissions {
  canEdit: boolean;
  /** Older services answer only canEdit, which then governs deletion too. */
  canDelete: boolean;
}

export async function getCanEditMessage(
  roomId: string,
  messageId: string,
  signal?: AbortSignal,
): Promise<MessagePermissions> {
  const body = await apiRequest<{ canEdit?: unknown; canDelete?: unknown }>(
    messagePath(roomId, `/messages/${segment(messageId)}/permissions`),
    { signal },
  );
  const canEdit = body?.canEdit === true;
  return { canEdit, canDelete: typeof body?.canDelete === 'boolean' ? body.canDelete : canEdit };
}

export async function deleteMessage(roomId: string, messageId: string): Promise<void> {
  await apiRequest(messagePath(roomId, `/delete?message_id=${segment(messageId)}`), {
    method: 'DELETE',
  });
}

export type ReactionMap = Record<string, ReactionEntry>;

async function react(
  roomId: string,
  messageId: string,
  emoji: string,
  action: 'add' | 'remove',
): Promise<ReactionMap> {
  const body = await apiRequest<{ reactions?: unknown }>(
    messagePath(roomId, `/${segment(messageId)}/reactions`),
    // The map's keys are emojis: read as they are.
    { method: 'POST', body: { emoji, action }, opaqueResponseKeys: ['reactions'] },
  );
  const map = body?.reactions;
  return map && typeof map === 'object' ? (map as ReactionMap) : {};
}

export function addReaction(roomId: string, messageId: string, emoji: string) {
  return react(roomId, messageId, emoji, 'add');
}

export function removeReaction(roomId: string, messageId: string, emoji: string) {
  return react(roomId, messageId, emoji, 'remove');
}

export async function bookmarkMessage(roomId: string, messageId: string): Promise<void> {
  await apiRequest(messagePath(roomId, `/${segment(messageId)}/bookmark`), { method: 'POST' });
}

export async function deleteMessageBookmark(roomId: string, messageId: string): Promise<void> {
  await apiRequest(messagePath(roomId, `/${segment(messageId)}/bookmark`), { method: 'DELETE' });
}

export interface MessageBookmark {
  id: string;
  channelId: string;
  channelName?: string;
  createdAt: string;
  message: MessageRecord;
}

export async function getMessageBookmarks(signal?: AbortSignal): Promise<MessageBookmark[]> {
  const body = await apiRequest<{ bookmarks?: unknown }>(
    versionedPath(`${MESSAGES_PATH}/bookmarks`),
    { signal },
  );
  const list = Array.isArray(body?.bookmarks) ? (body.bookmarks as Partial<MessageBookmark>[]) : [];
  return list
    .filter(
      (b): b is MessageBookmark =>
        typeof b?.id === 'string' &&
        typeof b.channelId === 'string' &&
        typeof b.message === 'object' &&
        b.message !== null &&
        typeof b.message.id === 'string',
    )
    .map((b) => ({ ...b, message: normalizeMessage(b.message) }));
}

export async function getMessageBookmarkIds(
  roomId: string,
  signal?: AbortSignal,
): Promise<string[]> {
  const body = await apiRequest<{ messageIds?: unknown }>(messagePath(roomId, '/bookmarks/ids'), {
    signal,
  });
  return Array.isArray(body?.messageIds)
    ? body.messageIds.filter((id): id is string => typeof id === 'string')
    : [];
}

export type ThreadNotificationLevel = 'FOLLOWING' | 'MUTED';

export async function updateReplyNotification(
  roomId: string,
  threadRootId: string,
  level: ThreadNotificationLevel,
): Promise<void> {
  await apiRequest(
    versionedPath(`/api/channels/${segment(roomId)}/replies/${segment(threadRootId)}/notification`),
    { method: 'PATCH', body: { notificationLevel: level } },
  );
}
