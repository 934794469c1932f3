import { useNavigate } from 'react-router';
import { isMobile } from '../../core/env/platform';
import { useTranslation } from '../../core/i18n/useTranslation';
import { ERoomPanel, type ERoomTab } from '../../core/navigation/routes';
import { useScreenSize } from '../../core/navigation/screenSize';
import { Button, Icon, IconButton, Spinner } from '../../core/ui';
import { useOpenQuickSearch } from '../../search/useOpenQuickSearch';
import { LandingDots } from '../LandingDots';
import { getRoomDisplayName, isLandingThread, type Room } from '../roomRecords';
import { ESectionSystemKey } from '../sections';
import { getRoomIcon } from '../sidebar/folders';
import { useRoomFilters } from '../sidebar/roomFilterState';
import { RoomActionMenu } from './RoomActionMenu';
import { getRoomBack, showsRoomBack } from './roomBack';
import type { RoomView } from './roomViewState';
import styles from './RoomScreen.module.css';

export interface RoomHeaderProps {
  roomId: string;
  /** The room meta with the user's role as `ownershipLevel`. */
  room: Room | undefined;
  sectionKey: string | null | undefined;
  /** The meta or the layout is still loading. */
  loading: boolean;
  pathname: string;
  search: URLSearchParams;
  tab: ERoomTab;
  view: RoomView;
  hasUnread: boolean;
  onMarkRead(): Promise<void>;
  onShare(): void;
  onLeave(): void;
  /** The DM recipient selector, drawn instead of the title when given. */
  selector?: React.ReactNode;
}

/** Above a room's conversation: back, the room's icon and name, files, sharing and its menu. */
export function RoomHeader(props: RoomHeaderProps) {
  const { room, roomId, sectionKey, pathname, search, view } = props;
  const { t } = useTranslation('rooms');
  const navigate = useNavigate();
  const searchIn = useOpenQuickSearch();
  const size = useScreenSize();
  const filters = useRoomFilters();

  const back = () => {
    const to = getRoomBack({
      pathname,
      search,
      canDismiss: isMobile() && globalThis.history.length > 1,
      activeFolder: filters.activeFolder,
      activeThreadFilter: filters.activeThreadFilter,
      activeDMFilter: filters.activeDMFilter,
    });
    if (to.kind === 'dismiss') {
      void navigate(-1);
      return;
    }
    if (to.clearDMMemory) {
      filters.setActiveFolder(null);
      filters.setActiveDMFilter(null);
    }
    void navigate(to.to);
  };

  const icon = room ? getRoomIcon(room, sectionKey) : null;
  const starred = sectionKey === ESectionSystemKey.Starred;
  const isDm = room?.isDm === true;

  let title;
  if (props.selector) {
    title = props.selector;
  } else {
    title = (
      <h1 className={styles.title}>
        {icon && (
          <Icon
            name={icon.icon}
            label={t(`rooms:icons.${icon.label}`, { defaultValue: icon.label })}
            data-testid="room-title-icon"
          />
        )}
        {starred && (
          <span className={styles.star}>
            <Icon name="star" size="sm" label={t('rooms:roomView.header.starred')} />
          </span>
        )}
        {room && isLandingThread(room) ? (
          <LandingDots label={t('rooms:roomView.header.newThread')} testId="room-landing-dots" />
        ) : (
          <span data-testid="room-title">{room ? getRoomDisplayName(room) : ''}</span>
        )}
        {props.loading && <Spinner size="small" />}
      </h1>
    );
  }

  return (
    <header className={styles.header} data-testid="room-header">
      {showsRoomBack(pathname, size.sm) && (
        <IconButton
          icon="back"
          size="sm"
          label={t('rooms:roomView.header.back')}
          data-testid="room-back"
          onClick={back}
        />
      )}
      {title}
      <Button
        variant="ghost"
        size="sm"
        icon="folder"
        data-testid="room-files"
        onClick={() => view.setPanel(ERoomPanel.Files)}
      >
        {t('rooms:roomView.header.files')}
      </Button>
      {room && !isDm && (
        <Button size="sm" icon="user-plus" data-testid="room-share" onClick={props.onShare}>
          {t('rooms:roomView.header.manageSharing')}
        </Button>
      )}
      <RoomActionMenu
        roomId={roomId}
        room={room}
        sectionKey={sectionKey}
        currentRoomId={roomId}
        currentTab={props.tab}
        view={view}
        hasUnread={props.hasUnread}
        onMarkRead={props.onMarkRead}
        onSearch={() => searchIn(roomId)}
        onShare={isDm ? undefined : props.onShare}
        onLeave={props.onLeave}
        panelActions
        trigger={
          <IconButton
            icon="more"
            size="sm"
            label={t('rooms:roomView.header.moreOptions')}
            data-testid="room-menu-button"
          />
        }
      />
    </header>
  );
}
