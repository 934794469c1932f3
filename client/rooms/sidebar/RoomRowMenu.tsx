import { useState } from 'react';
import { useTranslation } from '../../core/i18n/useTranslation';
import { IconButton } from '../../core/ui/IconButton';
import { showToast } from '../../core/ui/toastStore';
import { useOpenQuickSearch } from '../../search/useOpenQuickSearch';
import type { Room } from '../roomRecords';
import { RoomActionMenu } from '../screen/RoomActionMenu';
import { getRoomTab } from '../screen/roomViewState';
import { getOpenRoomIdFromPath } from '../roomRoutes';
import { LeaveRoomDialog } from '../sharing/MemberDialogs';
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
  const searchIn = useOpenQuickSearch();
  const writes = useRoomWrites();
  const [leaving, setLeaving] = useState(false);
  const lastMessageId = (room as Room & { lastMessageId?: string | null }).lastMessageId;
  const path = globalThis.location?.pathname ?? '';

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
        onSearch={() => searchIn(room.id)}
        onLeave={() => setLeaving(true)}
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
      {leaving && <LeaveRoomDialog room={room} onClose={() => setLeaving(false)} />}
    </>
  );
}
