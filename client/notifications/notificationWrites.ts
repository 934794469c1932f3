import type { QueryClient } from '@tanstack/react-query';
import {
  deleteAllReadNotifications,
  deleteNotification,
  markAllNotificationsAsRead,
  markNotificationAsRead,
} from './notificationsApi';
import { notificationsKeys } from './notificationsKeys';
import { withoutRoomUnread, type UnreadSummary } from './unreadSummary';

const refreshAll = (client: QueryClient) =>
  client.invalidateQueries({ queryKey: notificationsKeys.all });

/**
 * Marks one room's notifications read. The room leaves the cached summary at once (running
 * fetches of it are cancelled first so they cannot bring it back); a failure restores the saved
 * summary. Without a room it marks everything read. Either way the feed is refreshed afterwards.
 */
export async function markRoomRead(client: QueryClient, roomId?: string): Promise<void> {
  const key = notificationsKeys.unreadCount();
  let saved: UnreadSummary | undefined;
  if (roomId) {
    await client.cancelQueries({ queryKey: key });
    saved = client.getQueryData<UnreadSummary>(key);
    if (saved) client.setQueryData(key, withoutRoomUnread(saved, roomId));
  }
  try {
    await markAllNotificationsAsRead(roomId);
  } catch (error) {
    if (saved) client.setQueryData(key, saved);
    throw error;
  } finally {
    void refreshAll(client);
  }
}

export async function markOneRead(client: QueryClient, id: string): Promise<void> {
  await markNotificationAsRead(id);
  await refreshAll(client);
}

export async function deleteOne(client: QueryClient, id: string): Promise<void> {
  await deleteNotification(id);
  await refreshAll(client);
}

export async function deleteAllRead(client: QueryClient, workspaceId?: string): Promise<void> {
  await deleteAllReadNotifications(workspaceId);
  await refreshAll(client);
}
