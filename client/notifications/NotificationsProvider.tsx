import { useQueryClient } from '@tanstack/react-query';
import {
  createContext,
  useContext,
  useEffect,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from 'react';
import { getActiveAccountId } from '../core/auth/accounts';
import { setNavBadgeComponent } from '../core/navigation/navBadgeSlot';
import { UserStore } from '../core/stores';
import { getSharedItem, removeSharedItem } from '../core/stores/directAccess';
import { PENDING_NOTIFICATION_ROUTE_KEY } from '../core/stores/storeKeys';
import { useNavigate } from 'react-router';
import { takePendingRoute, type PendingRoute } from './notificationRedirect';
import { RoomQueryKeys } from '../rooms/roomQueryKeys';
import {
  activeWorkspaceIdSource,
  type ActiveWorkspaceIdSource,
} from '../workspace/activeWorkspaceIdSource';
import { NavUnreadBadge } from './NavUnreadBadge';
import { NotificationStream } from './NotificationStream';
import { notificationsKeys } from './notificationsKeys';
import { markRoomRead } from './notificationWrites';
import { setMarkRoomNotificationsRead } from './roomNotifications';
import { createStreamEffects } from './streamEffects';
import type { StreamEnvironment } from './streamEnvironment';

/**
 * Another window may have read rooms meanwhile and no event says so: on focus, a summary older
 * than this is asked for again.
 */
export const SUMMARY_FOCUS_REFRESH_MS = 60_000;

const StreamContext = createContext<NotificationStream | null>(null);

/**
 * Runs the signed-in user's notification stream and wires what the feed owns: the stream's cache
 * effects, marking a room's notifications read, the summary's refresh on focus, and dropping the
 * caches that carry no workspace id when the active workspace changes.
 */
export function NotificationsProvider({
  children,
  workspaceIdSource = activeWorkspaceIdSource,
  environment,
}: {
  children: ReactNode;
  workspaceIdSource?: ActiveWorkspaceIdSource;
  environment?: Partial<StreamEnvironment>;
}) {
  const client = useQueryClient();
  const [stream] = useState(() => {
    const effects = createStreamEffects({
      client,
      activeWorkspaceId: () => workspaceIdSource.get(),
      userId: () => UserStore.get()?.id,
      log: console,
    });
    return new NotificationStream((name, data) => effects.handle(name, data), environment);
  });
  const userId = useSyncExternalStore(UserStore.subscribe, UserStore.get)?.id;

  useEffect(() => {
    if (!userId) return;
    stream.start(userId);
    return () => stream.stop();
  }, [stream, userId]);

  const navigate = useNavigate();
  useEffect(() => {
    // A notification clicked for another account saved its route before switching to it.
    const pending = getSharedItem<PendingRoute>(PENDING_NOTIFICATION_ROUTE_KEY);
    if (pending === undefined) return;
    const { keep, route } = takePendingRoute(pending, Date.now(), getActiveAccountId());
    if (keep) return;
    removeSharedItem(PENDING_NOTIFICATION_ROUTE_KEY);
    if (route) void navigate(route, { replace: true });
  }, [navigate]);

  useEffect(() => {
    setNavBadgeComponent(NavUnreadBadge);
    return () => setNavBadgeComponent(null);
  }, []);

  useEffect(() => {
    setMarkRoomNotificationsRead((roomId) => markRoomRead(client, roomId));
    return () => setMarkRoomNotificationsRead(async () => {});
  }, [client]);

  useEffect(() => {
    let previous = workspaceIdSource.get();
    return workspaceIdSource.subscribe((id) => {
      if (id === previous) return;
      previous = id;
      // These answers carry no workspace id, so they would go on showing the old workspace.
      void client.invalidateQueries({ queryKey: notificationsKeys.all });
      void client.invalidateQueries({ queryKey: RoomQueryKeys.repliesLayout() });
      client.removeQueries({ queryKey: ['room', 'searchChannels'] });
    });
  }, [client, workspaceIdSource]);

  useEffect(() => {
    const onFocus = () => {
      const state = client.getQueryState(notificationsKeys.unreadCount());
      if (state && Date.now() - state.dataUpdatedAt > SUMMARY_FOCUS_REFRESH_MS) {
        void client.invalidateQueries({ queryKey: notificationsKeys.unreadCount() });
      }
    };
    globalThis.addEventListener?.('focus', onFocus);
    return () => globalThis.removeEventListener?.('focus', onFocus);
  }, [client]);

  return <StreamContext.Provider value={stream}>{children}</StreamContext.Provider>;
}

/** Whether the notification stream is connected now; false outside the signed-in area. */
export function useNotificationStreamConnected(): boolean {
  const stream = useContext(StreamContext);
  return useSyncExternalStore(
    (listener) => stream?.subscribe(listener) ?? (() => {}),
    () => stream?.isConnected() ?? false,
  );
}
