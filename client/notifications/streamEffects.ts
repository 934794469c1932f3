import type { QueryClient, QueryKey } from '@tanstack/react-query';
import { keysToCamelCase } from '../core/api';
import { isRoomMetaKey, RoomQueryKeys } from '../rooms/roomQueryKeys';
import { updateRoomTimestampInCache } from '../rooms/roomTimestamps';
import { notificationsKeys } from './notificationsKeys';
import { ENotificationType, type NotificationRecord } from './notificationTypes';
import { RefreshCoalescer } from './refreshCoalescer';
import { ESSELegacyEventType, eventField, eventText, parseEventData } from './streamProtocol';

export interface StreamEffectsContext {
  client: QueryClient;
  /** The active workspace now, read when each event is handled. */
  activeWorkspaceId(): string | null | undefined;
  /** The signed-in user's id. */
  userId(): string | null | undefined;
  log: Pick<Console, 'error' | 'info'>;
}

const ERROR_TEXTS: Partial<Record<string, string>> = {
  [ESSELegacyEventType.NEW_NOTIFICATION]: 'Error processing notification:',
  [ESSELegacyEventType.CHANNEL_LAST_MESSAGE_UPDATED]:
    'Error processing channel last message updated:',
  [ESSELegacyEventType.CHANNEL_LAYOUT_CHANGED]: 'Error processing channel layout change:',
  [ESSELegacyEventType.LIVE_CHANNELS_CHANGED]: 'Error processing live channels change:',
  [ESSELegacyEventType.DMS_CHANGED]: 'Error processing DMs change:',
  [ESSELegacyEventType.RECONNECTED]: 'Error handling server-side reconnection:',
};

/**
 * What each stream event does to the caches. Refreshes go through one coalescer, so a burst of
 * events costs a bounded number of fetches per key instead of cancelling each other.
 */
export function createStreamEffects(ctx: StreamEffectsContext) {
  const { client, log } = ctx;
  const coalescer = new RefreshCoalescer();

  const refresh = (key: QueryKey, refetchType: 'active' | 'all' = 'active') =>
    void coalescer.request(`${refetchType}:${JSON.stringify(key)}`, () =>
      client.invalidateQueries({ queryKey: key, refetchType }),
    );
  const invalidateRoomMetas = () =>
    void coalescer.request('room-meta', () =>
      client.invalidateQueries({ predicate: (q) => isRoomMetaKey(q.queryKey) }),
    );
  const refreshNotifications = () => refresh(notificationsKeys.all);

  /** Both workspaces: the active one and the named one when it differs. */
  const workspaces = (named: string | undefined): string[] => {
    const active = ctx.activeWorkspaceId() || undefined;
    const list: string[] = [];
    if (active) list.push(active);
    if (named && named !== active) list.push(named);
    return list;
  };

  const layoutRefresh = (named: string | undefined) => {
    const list = workspaces(named);
    if (list.length === 0) {
      log.info('No workspace ID available to invalidate channel layout');
      return;
    }
    for (const ws of list) {
      refresh(RoomQueryKeys.channelsLayout(ws), 'all');
      refresh(RoomQueryKeys.threadsAllFilters(ws));
      refresh(RoomQueryKeys.landingThread(ws));
    }
    invalidateRoomMetas();
  };
  const liveRefresh = (named: string | undefined) => {
    for (const ws of workspaces(named)) {
      refresh(RoomQueryKeys.liveChannels(ws), 'all');
      refresh(RoomQueryKeys.landingLive(ws));
    }
    invalidateRoomMetas();
  };
  const dmsRefresh = (named: string | undefined) => {
    for (const ws of workspaces(named)) {
      refresh(RoomQueryKeys.dmsAllFilters(ws), 'all');
      client.removeQueries({ queryKey: RoomQueryKeys.landingDM(ws) });
    }
    invalidateRoomMetas();
  };

  const handlers: Partial<Record<string, (data: unknown) => void>> = {
    [ESSELegacyEventType.NEW_NOTIFICATION]: (data) => {
      const raw = eventField(data, 'notification', 'notification');
      if (raw === null || typeof raw !== 'object') throw new Error('no notification');
      const notification = keysToCamelCase(raw) as Partial<NotificationRecord>;
      const ws = ctx.activeWorkspaceId();
      if (notification.type === ENotificationType.NEW_MESSAGE && notification.entityId && ws) {
        updateRoomTimestampInCache(client, ws, notification.entityId);
      }
      refreshNotifications();
    },
    [ESSELegacyEventType.CHANNEL_LAST_MESSAGE_UPDATED]: (data) => {
      const roomId = eventText(data, 'channel_id', 'channelId');
      const preview = eventField(data, 'last_message_preview', 'lastMessagePreview');
      const sender = eventText(data, 'last_message_sender_id', 'lastMessageSenderId');
      const ws = ctx.activeWorkspaceId();
      if (roomId && ws) {
        updateRoomTimestampInCache(
          client,
          ws,
          roomId,
          undefined,
          typeof preview === 'string' ? preview : undefined,
          sender,
        );
      }
      const me = ctx.userId();
      const mine = !!me && (sender === me || sender === `user:${me}`);
      if (!mine) refreshNotifications();
    },
    [ESSELegacyEventType.CHANNEL_LAYOUT_CHANGED]: (data) =>
      layoutRefresh(eventText(data, 'workspace_id', 'workspaceId')),
    [ESSELegacyEventType.LIVE_CHANNELS_CHANGED]: (data) =>
      liveRefresh(eventText(data, 'workspace_id', 'workspaceId')),
    [ESSELegacyEventType.DMS_CHANGED]: (data) =>
      dmsRefresh(eventText(data, 'workspace_id', 'workspaceId')),
  };

  const onReconnected = () => {
    log.info('[SSE] Server-side reconnection detected, refetching state');
    refreshNotifications();
    const ws = ctx.activeWorkspaceId();
    if (ws) {
      layoutRefresh(undefined);
      refresh(RoomQueryKeys.liveChannels(ws), 'all');
      refresh(RoomQueryKeys.landingLive(ws));
      refresh(RoomQueryKeys.dmsAllFilters(ws), 'all');
      client.removeQueries({ queryKey: RoomQueryKeys.landingDM(ws) });
    }
    invalidateRoomMetas();
  };

  return {
    coalescer,
    handle(name: string, text: string): void {
      try {
        if (name === ESSELegacyEventType.RECONNECTED) {
          onReconnected();
          return;
        }
        const handler = handlers[name];
        if (handler) handler(parseEventData(text));
      } catch (error) {
        const prefix = ERROR_TEXTS[name];
        if (prefix) log.error(prefix, error);
      }
    },
  };
}
