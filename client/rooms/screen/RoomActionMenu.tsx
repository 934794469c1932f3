import { useState, type ReactElement } from 'react';
import { useNavigate } from 'react-router';
import { EFeatureFlag } from '../../core/flags/featureFlags';
import { useFeatureFlag } from '../../core/flags/useFeatureFlags';
import { useTranslation } from '../../core/i18n/useTranslation';
import { getRoomRoute } from '../../core/navigation/routeBuilders';
import type { ERoomPanel, ERoomTab } from '../../core/navigation/routes';
import { Menu, MenuGroup, MenuItem, MenuSeparator, Spinner, showToast } from '../../core/ui';
import type { Room } from '../roomRecords';
import { getRoomTypeLabel } from '../roomTypes';
import { ESectionSystemKey } from '../sections';
import type { SectionPreference } from '../sidebar/layoutApi';
import { setSectionPreference, type LayoutWriteEnvironment } from '../sidebar/layoutWrites';
import { useLayoutWriteEnvironment } from '../sidebar/useLayoutWrites';
import { EModals, useRoomDialogs } from './RoomDialogHost';
import { ACTION_ICONS, ACTION_PANELS, getRoomMenuGroups, type RoomAction } from './roomActions';
import type { RoomView } from './roomViewState';

/** Files the room under a section (or none), telling the user when that fails. */
async function prefer(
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

export interface RoomActionMenuProps {
  roomId: string;
  /** The room with the user's own role as `ownershipLevel`; the menu waits for it. */
  room: Room | undefined;
  sectionKey: string | null | undefined;
  /** The room whose screen is open, and the view that shows it. */
  currentRoomId: string | undefined;
  currentTab: ERoomTab;
  view?: RoomView;
  hasUnread: boolean;
  /** What "Mark as read" does; without it the entry is not offered. */
  onMarkRead?: () => Promise<void>;
  onSearch?: () => void;
  onShare?: () => void;
  onLeave?: () => void;
  /** Rows of lists leave the panel entries out. */
  panelActions: boolean;
  trigger: ReactElement;
}

/** The actions on one room: filing, panels, sharing, rename, settings, leave and delete. */
export function RoomActionMenu(props: RoomActionMenuProps) {
  const { roomId, room, sectionKey, view } = props;
  const { t } = useTranslation('rooms');
  const navigate = useNavigate();
  const dialogs = useRoomDialogs();
  const layoutEnv = useLayoutWriteEnvironment();
  const tasksEnabled = useFeatureFlag(EFeatureFlag.EnableAutomation);
  const connectorsEnabled = useFeatureFlag(EFeatureFlag.EnableConnectors);
  const [marking, setMarking] = useState(false);

  if (marking) {
    return (
      <span data-testid="room-menu-marking">
        <Spinner size="small" />
      </span>
    );
  }
  if (!room) return props.trigger;

  const openPanel = (panel: ERoomPanel) => {
    if (view && props.currentRoomId === roomId) {
      if (view.get().panel !== panel) view.setPanel(panel);
      return;
    }
    void navigate(getRoomRoute(roomId, props.currentTab, { panel }));
  };
  const markRead = async () => {
    setMarking(true);
    try {
      await props.onMarkRead?.();
    } finally {
      setMarking(false);
    }
  };

  const roomTypeLabel = getRoomTypeLabel(t, room);
  const run: Record<RoomAction, () => void> = {
    markRead: () => void markRead(),
    star: () => void prefer(layoutEnv, room, ESectionSystemKey.Starred),
    archive: () => void prefer(layoutEnv, room, ESectionSystemKey.Archives),
    unstar: () => void prefer(layoutEnv, room, 'none'),
    unarchive: () => void prefer(layoutEnv, room, 'none'),
    settings: () => dialogs.open({ modal: EModals.RoomSettings, room }),
    rename: () => dialogs.open({ modal: EModals.RenameRoom, room }),
    delete: () => dialogs.open({ modal: EModals.DeleteRoom, room }),
    search: () => props.onSearch?.(),
    sharing: () => props.onShare?.(),
    leave: () => props.onLeave?.(),
    files: () => openPanel(ACTION_PANELS.files!),
    connectors: () => openPanel(ACTION_PANELS.connectors!),
    tasks: () => openPanel(ACTION_PANELS.tasks!),
    runs: () => openPanel(ACTION_PANELS.runs!),
  };
  const label = (action: RoomAction): string => {
    if (action === 'delete' && room.isDm) return t('rooms:roomView.menu.deleteDm');
    return t(`rooms:roomView.menu.${action}`, { roomTypeLabel });
  };

  const groups = getRoomMenuGroups({
    room,
    sectionKey,
    canMarkRead: props.hasUnread && !!props.onMarkRead,
    canSearch: !!props.onSearch,
    canShare: !!props.onShare,
    panelActions: props.panelActions,
    tasksEnabled,
    connectorsEnabled,
  });
  // Leaving needs somewhere to go; without a handler the entry would do nothing.
  const shown = groups
    .map((group) => group.filter((action) => action !== 'leave' || !!props.onLeave))
    .filter((group) => group.length > 0);

  return (
    <Menu
      align="end"
      testId="room-menu"
      label={t('rooms:roomView.menu.label')}
      trigger={props.trigger}
    >
      {shown.map((group, index) => (
        <MenuGroup key={group.join()}>
          {index > 0 && <MenuSeparator />}
          {group.map((action) => (
            <MenuItem
              key={action}
              icon={ACTION_ICONS[action]}
              tone={action === 'delete' || action === 'leave' ? 'danger' : 'default'}
              testId={`room-action-${action}`}
              onSelect={run[action]}
            >
              {label(action)}
            </MenuItem>
          ))}
        </MenuGroup>
      ))}
    </Menu>
  );
}
