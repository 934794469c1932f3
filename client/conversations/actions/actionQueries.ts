import { useQuery } from '@tanstack/react-query';
import { queryClient } from '../../core/query';
import { MessageQueryKeys } from '../history/messageQueryKeys';
import {
  bookmarkMessage,
  deleteMessageBookmark,
  getCanEditMessage,
  getMessageBookmarkIds,
  type MessagePermissions,
} from './messageActionsApi';
import { showToast } from '../../core/ui';
import { translate } from './actionTexts';

/** Permissions and a room's bookmark ids change rarely; asked again after a minute at most. */
export const PERMISSION_FRESH_MS = 60_000;
export const BOOKMARK_IDS_FRESH_MS = 60_000;

const OWN: MessagePermissions = { canEdit: true, canDelete: true };

/** The author may always edit and delete; for anyone else the service is asked, once a minute. */
export function messagePermissions(
  roomId: string,
  messageId: string,
  own: boolean,
): Promise<MessagePermissions> {
  if (own) return Promise.resolve(OWN);
  return queryClient.fetchQuery({
    queryKey: MessageQueryKeys.canEdit(roomId, messageId),
    queryFn: ({ signal }) => getCanEditMessage(roomId, messageId, signal),
    staleTime: PERMISSION_FRESH_MS,
    retry: false,
  });
}

export function useRoomBookmarkIds(roomId: string): ReadonlySet<string> {
  const { data } = useQuery({
    queryKey: MessageQueryKeys.roomBookmarkIds(roomId),
    queryFn: ({ signal }) => getMessageBookmarkIds(roomId, signal),
    staleTime: BOOKMARK_IDS_FRESH_MS,
    enabled: roomId !== '',
    select: (ids) => new Set(ids),
  });
  return data ?? EMPTY;
}
const EMPTY: ReadonlySet<string> = new Set();

/**
 * Adds or removes a bookmark: the room's ids change at once, the list is refreshed after success,
 * and a failure puts the ids back with a notice.
 */
export async function setBookmarked(roomId: string, messageId: string, on: boolean) {
  const key = MessageQueryKeys.roomBookmarkIds(roomId);
  await queryClient.cancelQueries({ queryKey: key });
  const before = queryClient.getQueryData<string[]>(key);
  queryClient.setQueryData<string[]>(key, (ids = []) =>
    on
      ? [...ids.filter((id) => id !== messageId), messageId]
      : ids.filter((id) => id !== messageId),
  );
  try {
    await (on ? bookmarkMessage(roomId, messageId) : deleteMessageBookmark(roomId, messageId));
    void queryClient.invalidateQueries({ queryKey: MessageQueryKeys.bookmarks, exact: true });
    showToast({
      type: 'success',
      title: translate(on ? 'actions.bookmarked' : 'actions.bookmarkRemoved'),
    });
  } catch {
    queryClient.setQueryData(key, before);
    showToast({
      type: 'error',
      title: translate(on ? 'actions.bookmarkFailed' : 'actions.removeBookmarkFailed'),
    });
  }
}
