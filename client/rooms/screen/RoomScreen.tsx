import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useContext, useEffect, useMemo, useState } from 'react';
import { useLocation, useNavigate, useParams, useSearchParams } from 'react-router';
import { useTranslation } from '../../core/i18n/useTranslation';
import { ERoomPanel } from '../../core/navigation/routes';
import { showToast } from '../../core/ui';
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
import { useLandingThreadReset } from '../landing/useLandingThreadReset';
import { roomMembersQuery, roomMetaQuery } from '../roomQueries';
import { LeaveRoomDialog } from '../sharing/MemberDialogs';
import { ShareDialog } from '../sharing/ShareDialog';
import { getRoomDisplayName, type Room } from '../roomRecords';
import { ERoomRole, isRoomAdminOrAbove } from '../roomRoles';
import { findRoomSectionKey } from '../sidebar/layoutQueries';
import { roomUnread } from '../sidebar/folders';
import { useChannelsLayout } from '../sidebar/useSidebarLists';
import { useUnreadSummary } from '../../notifications/useUnreadSummary';
import { ConversationPane } from './ConversationPane';
import { useMyRoomRole } from './RoomDialogs';
import { RoomHeader } from './RoomHeader';
import { RoomPanel, usePanelOverlays } from './RoomPanel';
import { readRoomScreenRoute, threadClosedPath, threadOpenedPath } from './roomScreenRoute';
import { getRoomTab } from './roomViewState';
import {
  RoomViewContext,
  RoomViewProvider,
  useRoomView,
  useRoomViewState,
} from './RoomViewProvider';
import { useRoomConversationServices } from './useRoomConversationServices';
import styles from './RoomScreen.module.css';

const PRODUCT_TITLE = 'Nimbrel';

/** The room routes; the search area has no layout of its own, so the screen brings the view. */
export function RoomScreen() {
  const area = useContext(RoomViewContext);
  if (area) return <RoomScreenInArea />;
  return (
    <RoomViewProvider>
      <RoomScreenInArea />
    </RoomViewProvider>
  );
}

/**
 * A room on screen: its header and conversation, a reply thread over it when the address names
 * one, and a side panel beside it (or over it on narrow windows). A room the user may no longer
 * see sends them back to the list they came from.
 */
function RoomScreenInArea() {
  const { roomId = '' } = useParams();
  const [search] = useSearchParams();
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const client = useQueryClient();
  const { t } = useTranslation('chats');
  const services = useRoomConversationServices();
  const route = readRoomScreenRoute(pathname, search);
  const view = useRoomView();
  const viewState = useRoomViewState(view);
  const overlays = usePanelOverlays();

  const meta = useQuery(roomMetaQuery(roomId));
  const room = meta.data;
  const dm = useDMSetup(roomId, room, search.get('selecting') === 'true');
  useLandingThreadReset(roomId);
  const members = useQuery({
    ...roomMembersQuery(roomId),
    enabled: dm.showSelector && !dm.isLandingDM,
  });
  const layout = useChannelsLayout();
  const myRole = useMyRoomRole(roomId);
  const unread = roomUnread(useUnreadSummary(), roomId);
  const [sharing, setSharing] = useState(false);
  const [leaving, setLeaving] = useState(false);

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
      onOpenFiles: () => view.setPanel(ERoomPanel.Files),
      onMarkRead: (threadRootId: string, messageId: string) =>
        void services.markThreadRead?.(roomId, threadRootId, messageId).catch(() => undefined),
    }),
    [navigate, pathname, search, services, roomId, view],
  );
  const openCodePreview = useCallback(() => view.setPanel(ERoomPanel.CodePreview), [view]);

  // The menu's room: the meta with the user's own role from their member record.
  const menuRoom = useMemo<Room | undefined>(
    () => (room ? { ...room, ownershipLevel: myRole.role ?? ERoomRole.Guest } : undefined),
    [room, myRole.role],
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
  const sectionKey = findRoomSectionKey(layout.data, roomId);
  const panel = viewState.panel;
  const panelCovers = !!panel && overlays;

  return (
    <ConversationServicesContext.Provider value={services}>
      <div className={styles.room} data-testid="room-screen">
        <div className={styles.roomMain}>
          {!fromRepliesFeed && (
            <div
              className={styles.roomPane}
              aria-hidden={threadRootId || panelCovers ? true : undefined}
            >
              <RoomHeader
                roomId={roomId}
                room={menuRoom}
                sectionKey={sectionKey}
                loading={meta.isLoading || layout.isLoading}
                pathname={pathname}
                search={search}
                tab={getRoomTab(pathname)}
                view={view}
                hasUnread={unread.any}
                onMarkRead={() => markRoomNotificationsRead(roomId)}
                onShare={() => setSharing(true)}
                onLeave={() => setLeaving(true)}
                selector={
                  dm.showSelector ? (
                    <RecipientSelector
                      roomId={roomId}
                      isLandingDM={dm.isLandingDM}
                      roomMembers={members.data}
                      draftText={dm.draftText}
                    />
                  ) : undefined
                }
              />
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
                onOpenCodePreview={openCodePreview}
                onAccessLost={onAccessLost}
                composer={dm.composer}
              />
            </div>
          )}
          {threadRootId && (
            <div
              className={fromRepliesFeed ? styles.roomPane : styles.threadOver}
              aria-hidden={panelCovers ? true : undefined}
            >
              <ConversationPane
                key={threadRootId}
                target={{ roomId, threadRootId, targetMessageId: messageId, repliesEnabled, isDm }}
                roomDefaultModel={roomDefaultModel}
                canManageMembers={canManageMembers}
                roomName={roomName}
                onOpenThread={openThread}
                onOpenCodePreview={openCodePreview}
                onAccessLost={onAccessLost}
                thread={threadActions}
              />
            </div>
          )}
          {panelCovers && <RoomPanel view={view} panel={panel} />}
        </div>
        {panel && !panelCovers && <RoomPanel view={view} panel={panel} />}
      </div>
      {sharing && <ShareDialog roomId={roomId} onClose={() => setSharing(false)} />}
      {leaving && room && <LeaveRoomDialog room={room} onClose={() => setLeaving(false)} />}
    </ConversationServicesContext.Provider>
  );
}
