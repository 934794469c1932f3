import { useState } from 'react';
import { useNavigate } from 'react-router';
import { useTranslation } from '../../core/i18n/useTranslation';
import { getSearchRoute } from '../../core/navigation/routeBuilders';
import { IconButton } from '../../core/ui/IconButton';
import { showToast } from '../../core/ui/toastStore';
import { UserStore } from '../../core/stores';
import type { Room } from '../roomRecords';
import { RoomActionMenu } from '../screen/RoomActionMenu';
import { getRoomTab } from '../screen/roomViewState';
import { getOpenRoomIdFromPath } from '../roomRoutes';
import { LeaveOrRemoveDialog } from '../sharing/MemberDialogs';
import { ESectionSystemKey } from '../sections';
import { useRoomWrites } from '../useRoomWrites';

/** What a list row knows about where the room is filed. */
export interface RowFiling {
  starred: boolean;
  archived: boolean;
}

/** A row's room menu: the room menu without the panel entries. */
export function RoomRowMenu({
  room,
  filing,
  sectionKey,
  hasUnread,
}: {
  room: Room;
  filing: RowFiling;
  sectionKey?: string | null;
  hasUnread: boolean;
}) {
  const { t } = useTranslation('rooms');
  const navigate = useNavigate();
  const writes = useRoomWrites();
  const [leaving, setLeaving] = useState(false);
  const lastMessageId = (room as Room & { lastMessageId?: string | null }).lastMessageId;
  const path = globalThis.location?.pathname ?? '';
  const me = UserStore.get();

  const markRead = async () => {
    if (!lastMessageId) return;
    try {
      await writes.updateLastReadMessageId({ roomId: room.id, messageId: lastMessageId });
    } catch (error) {
      showToast({
        type: 'error',
        title: t('rooms:rowMenu.failed', { defaultValue: 'Could not update the room' }),
        message: error instanceof Error ? error.message : undefined,
      });
    }
  };
  let filedUnder = sectionKey;
  if (filing.starred) filedUnder = ESectionSystemKey.Starred;
  else if (filing.archived) filedUnder = ESectionSystemKey.Archives;

  return (
    <>
      <RoomActionMenu
        roomId={room.id}
        room={room}
        sectionKey={filedUnder}
        currentRoomId={getOpenRoomIdFromPath(path)}
        currentTab={getRoomTab(path)}
        hasUnread={hasUnread}
        onMarkRead={lastMessageId ? markRead : undefined}
        onSearch={() => void navigate(getSearchRoute({ filter: { channelId: room.id } }))}
        onLeave={me ? () => setLeaving(true) : undefined}
        panelActions={false}
        trigger={
          <IconButton
            icon="more"
            size="sm"
            data-testid="room-row-menu-button"
            label={t('rooms:rowMenu.label', { defaultValue: 'Room actions' })}
            tooltip={false}
          />
        }
      />
      {leaving && me && (
        <LeaveOrRemoveDialog
          room={room}
          member={{ id: me.id, name: typeof me.name === 'string' ? me.name : '' }}
          isSelf
          onDone={() => undefined}
          onClose={() => setLeaving(false)}
        />
      )}
    </>
  );
}
