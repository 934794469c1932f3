import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useLocation, useNavigate, useParams, useSearchParams } from 'react-router';
import { useTranslation } from '../../core/i18n/useTranslation';
import { ERoomPanel } from '../../core/navigation/routes';
import { Button, Icon, showToast } from '../../core/ui';
import { ConversationServicesContext } from '../../conversations/chat/conversationServices';
import { MessagesError } from '../../conversations/view/listParts';
import {
  markRoomNotificationsRead,
  ROOM_NOTIFICATIONS_READ_DELAY_MS,
} from '../../notifications/roomNotifications';
import { exitMarkers } from '../exitMarkers';
import { getRepliesEnabled } from '../repliesRule';
import { createRoomAccessGuard, isRoomAccessLost } from '../roomAccess';
import { RecipientSelector } from '../dms/RecipientSelector';
import { useDMSetup } from '../dms/useDMSetup';
import { roomMembersQuery, roomMetaQuery } from '../roomQueries';
import { ShareDialog } from '../sharing/ShareDialog';
import { getRoomDisplayName } from '../roomRecords';
import { isRoomAdminOrAbove } from '../roomRoles';
import { ConversationPane } from './ConversationPane';
import {
  panelOpenedPath,
  readRoomScreenRoute,
  threadClosedPath,
  threadOpenedPath,
} from './roomScreenRoute';
import { useRoomConversationServices } from './useRoomConversationServices';
import styles from './RoomScreen.module.css';

const PRODUCT_TITLE = 'Nimbrel';

/**
 * A room on screen: its conversation, and a reply thread over it when the address names one;
 * opened at a target message when the address names one. A room the user may no longer see
 * sends them back to the list they came from.
 */
export function RoomScreen() {
  const { roomId = '' } = useParams();
  const [search] = useSearchParams();
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const client = useQueryClient();
  const { t } = useTranslation('chats');
  const services = useRoomConversationServices();
  const route = readRoomScreenRoute(pathname, search);

  const meta = useQuery(roomMetaQuery(roomId));
  const room = meta.data;
  const dm = useDMSetup(roomId, room, search.get('selecting') === 'true');
  const members = useQuery({ ...roomMembersQuery(roomId), enabled: dm.showSelector && !dm.isLandingDM });
  const [sharing, setSharing] = useState(false);

  // A room that is gone or closed to the user: say so and go back to its list.
  const guard = useMemo(
    () =>
      createRoomAccessGuard({
        client,
        exitMarkers,
        markRoomNotificationsRead,
        showToast,
        navigate: (path) => void navigate(path, { replace: true }),
        currentPath: () => globalThis.location?.pathname ?? pathname,
        t: (key, options) => t(key, options),
      }),
    // One guard per room screen; it acts once per room.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [client, navigate],
  );
  useEffect(() => {
    if (meta.error) guard.handleMetaError(roomId, meta.error);
  }, [guard, roomId, meta.error]);

  // Once the room has been open a second, its notifications count as seen.
  useEffect(() => {
    if (!roomId) return;
    const timer = setTimeout(
      () => void markRoomNotificationsRead(roomId).catch(() => undefined),
      ROOM_NOTIFICATIONS_READ_DELAY_MS,
    );
    return () => clearTimeout(timer);
  }, [roomId]);

  useEffect(() => {
    document.title = room ? getRoomDisplayName(room) : PRODUCT_TITLE;
    return () => {
      document.title = PRODUCT_TITLE;
    };
  }, [room]);

  // A history read refused for the room: read its description again, which the guard then sees.
  const onAccessLost = useCallback(
    () => void client.invalidateQueries({ queryKey: roomMetaQuery(roomId).queryKey }),
    [client, roomId],
  );

  const openThread = useCallback(
    (threadRootId: string) => void navigate(threadOpenedPath(pathname, search, threadRootId)),
    [navigate, pathname, search],
  );
  const threadActions = useMemo(
    () => ({
      onBack: () => void navigate(threadClosedPath(pathname, search)),
      onOpenFiles: () =>
        void navigate(panelOpenedPath(pathname, search, ERoomPanel.Files), { replace: true }),
      onMarkRead: (threadRootId: string, messageId: string) =>
        void services.markThreadRead?.(roomId, threadRootId, messageId).catch(() => undefined),
    }),
    [navigate, pathname, search, services, roomId],
  );

  if (meta.error && !room) {
    if (isRoomAccessLost(meta.error)) return null;
    return <MessagesError onRetry={() => void meta.refetch()} />;
  }

  const repliesEnabled = room ? getRepliesEnabled(room) : undefined;
  const isDm = room?.isDm === true;
  const roomDefaultModel = room?.channelSettings?.agentSettings?.defaultAgent;
  const canManageMembers = isRoomAdminOrAbove(room?.ownershipLevel);
  const roomName = room ? getRoomDisplayName(room) : undefined;
  const { threadRootId, messageId, fromRepliesFeed } = route;

  return (
    <ConversationServicesContext.Provider value={services}>
      <div className={styles.room} data-testid="room-screen">
        {!fromRepliesFeed && (
          <div className={styles.roomPane} aria-hidden={threadRootId ? true : undefined}>
            <header className={styles.header}>
              {dm.showSelector ? (
                <RecipientSelector
                  roomId={roomId}
                  isLandingDM={dm.isLandingDM}
                  roomMembers={members.data}
                  draftText={dm.draftText}
                />
              ) : (
                <h1 className={styles.title}>
                  <Icon name={isDm ? 'message-dots-circle' : 'hash'} />
                  <span data-testid="room-title">{roomName ?? ''}</span>
                </h1>
              )}
              {room && !isDm && (
                <Button size="sm" icon="user-plus" data-testid="room-share" onClick={() => setSharing(true)}>
                  {t('sharing:share.share')}
                </Button>
              )}
            </header>
            <ConversationPane
              target={{
                roomId,
                targetMessageId: threadRootId ? undefined : messageId,
                repliesEnabled,
                isDm,
              }}
              roomDefaultModel={roomDefaultModel}
              canManageMembers={canManageMembers}
              roomName={roomName}
              onOpenThread={openThread}
              onAccessLost={onAccessLost}
              composer={dm.composer}
            />
          </div>
        )}
        {threadRootId && (
          <div className={fromRepliesFeed ? styles.roomPane : styles.threadOver}>
            <ConversationPane
              key={threadRootId}
              target={{ roomId, threadRootId, targetMessageId: messageId, repliesEnabled, isDm }}
              roomDefaultModel={roomDefaultModel}
              canManageMembers={canManageMembers}
              roomName={roomName}
              onOpenThread={openThread}
              onAccessLost={onAccessLost}
              thread={threadActions}
            />
          </div>
        )}
      </div>
      {sharing && <ShareDialog roomId={roomId} onClose={() => setSharing(false)} />}
    </ConversationServicesContext.Provider>
  );
}
