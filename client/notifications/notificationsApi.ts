import { apiRequest, versionedPath } from '../core/api';
import { buildQuery, type QueryValue } from '../core/navigation/routeBuilders';
import type { ENotificationType, NotificationRecord } from './notificationTypes';
import type { UnreadSummary } from './unreadSummary';

const BASE = '/api/notifications';
const segment = encodeURIComponent;

function path(tail = '', pairs: ReadonlyArray<readonly [string, QueryValue]> = []): string {
  const query = buildQuery(pairs);
  const full = versionedPath(`${BASE}${tail}`);
  return query ? `${full}?${query}` : full;
}

export interface NotificationsPageParams {
  types?: readonly ENotificationType[];
  isRead?: boolean;
  offset: number;
}

export interface NotificationsPage {
  notifications: NotificationRecord[];
  nextOffset?: number;
}

export function getNotifications(
  { types, isRead, offset }: NotificationsPageParams,
  signal?: AbortSignal,
): Promise<NotificationsPage> {
  return apiRequest<NotificationsPage>(
    path('', [
      ['types', types && types.length > 0 ? [...types] : undefined],
      ['is_read', isRead === undefined ? undefined : String(isRead)],
      ['offset', String(offset)],
    ]),
    { signal },
  );
}

export function getUnreadCount(signal?: AbortSignal): Promise<UnreadSummary> {
  return apiRequest<UnreadSummary>(path('/unread_count'), { signal });
}

export async function markNotificationAsRead(id: string): Promise<void> {
  await apiRequest(path(`/${segment(id)}/read`), { method: 'PATCH' });
}

export async function markAllNotificationsAsRead(roomId?: string): Promise<void> {
  await apiRequest(path('/mark_all_read', [['channel_id', roomId || undefined]]), {
    method: 'PATCH',
  });
}

export async function deleteNotification(id: string): Promise<void> {
  await apiRequest(path(`/${segment(id)}`), { method: 'DELETE' });
}

export async function deleteAllReadNotifications(workspaceId?: string): Promise<void> {
  await apiRequest(path('/delete_all', [['workspace_id', workspaceId || undefined]]), {
    method: 'DELETE',
  });
}

/** A one-time ticket: the only credential of one notification-stream connection. */
export function issueSSETicket(): Promise<string> {
  return apiRequest<{ ticket: string }, string>(
    path('/sse/ticket'),
    { method: 'POST' },
    (body) => body.ticket,
  );
}
