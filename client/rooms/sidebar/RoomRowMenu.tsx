import { useState } from 'react';
import { useTranslation } from '../../core/i18n/useTranslation';
import { IconButton } from '../../core/ui/IconButton';
import { Menu, MenuItem } from '../../core/ui/Menu';
import { Spinner } from '../../core/ui/Spinner';
import { showToast } from '../../core/ui/toastStore';
import type { Room } from '../roomRecords';
import { ESectionSystemKey } from '../sections';
import { useRoomWrites } from '../useRoomWrites';
import { setSectionPreference, type LayoutWriteEnvironment } from './layoutWrites';
import type { SectionPreference } from './layoutApi';
import { useLayoutWriteEnvironment } from './useLayoutWrites';

/** What a list row knows about where the room is filed. */
export interface RowFiling {
  starred: boolean;
  archived: boolean;
}

/** Files the room under a section (or none), telling the user when that fails. */
export async function prefer(
  env: LayoutWriteEnvironment,
  room: Pick<Room, 'id'>,
  section: SectionPreference,
) {
  try {
    await setSectionPreference(env, room.id, section);
  } catch (error) {
    showToast({
      type: 'error',
      title: env.t('rooms:rowMenu.failed', { defaultValue: 'Could not update the room' }),
      message: error instanceof Error ? error.message : undefined,
    });
  }
}

/** The actions of a room row: star or unstar, archive or restore, and mark as read. */
export function RoomRowMenu({
  room,
  filing,
  hasUnread,
}: {
  room: Room;
  filing: RowFiling;
  hasUnread: boolean;
}) {
  const { t } = useTranslation('rooms');
  const env = useLayoutWriteEnvironment();
  const writes = useRoomWrites();
  const [marking, setMarking] = useState(false);
  const lastMessageId = (room as Room & { lastMessageId?: string | null }).lastMessageId;

  if (marking) {
    return (
      <span data-testid="room-row-marking">
        <Spinner size="small" />
      </span>
    );
  }
  const markRead = async () => {
    if (!lastMessageId) return;
    setMarking(true);
    try {
      await writes.updateLastReadMessageId({ roomId: room.id, messageId: lastMessageId });
    } catch (error) {
      showToast({
        type: 'error',
        title: t('rooms:rowMenu.failed', { defaultValue: 'Could not update the room' }),
        message: error instanceof Error ? error.message : undefined,
      });
    } finally {
      setMarking(false);
    }
  };
  return (
    <Menu
      testId="room-row-menu"
      align="end"
      trigger={
        <IconButton
          icon="more"
          size="sm"
          data-testid="room-row-menu-button"
          label={t('rooms:rowMenu.label', { defaultValue: 'Room actions' })}
          tooltip={false}
        />
      }
    >
      {hasUnread && lastMessageId && (
        <MenuItem icon="check" testId="room-action-mark-read" onSelect={() => void markRead()}>
          {t('rooms:rowMenu.markAsRead', { defaultValue: 'Mark as read' })}
        </MenuItem>
      )}
      <MenuItem
        icon="star"
        testId={filing.starred ? 'room-action-unstar' : 'room-action-star'}
        onSelect={() => void prefer(env, room, filing.starred ? 'none' : ESectionSystemKey.Starred)}
      >
        {filing.starred
          ? t('rooms:rowMenu.unstar', { defaultValue: 'Unstar' })
          : t('rooms:rowMenu.star', { defaultValue: 'Star' })}
      </MenuItem>
      <MenuItem
        icon="archive"
        testId={filing.archived ? 'room-action-restore' : 'room-action-archive'}
        onSelect={() =>
          void prefer(env, room, filing.archived ? 'none' : ESectionSystemKey.Archives)
        }
      >
        {filing.archived
          ? t('rooms:rowMenu.restore', { defaultValue: 'Restore' })
          : t('rooms:rowMenu.archive', { defaultValue: 'Archive' })}
      </MenuItem>
    </Menu>
  );
}
