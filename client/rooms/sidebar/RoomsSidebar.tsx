import { useLocation, useNavigate } from 'react-router';
import { useTranslation } from '../../core/i18n/useTranslation';
import { getSearchRoute, getThreadsRoute } from '../../core/navigation/routeBuilders';
import { SEARCH_ROUTE } from '../../core/navigation/routes';
import { useIsSmallScreen } from '../../core/navigation/screenSize';
import { closeSidebarDrawer } from '../../core/navigation/sidebarDrawer';
import { IconButton } from '../../core/ui/IconButton';
import { Menu, MenuItem } from '../../core/ui/Menu';
import { ERoomType } from '../roomTypes';
import { EModals, useRoomDialogs } from '../screen/RoomDialogHost';
import { getOpenRoomIdFromPath } from '../roomRoutes';
import { Button } from '../../core/ui/Button';
import { CenteredText } from '../../core/ui/CenteredView';
import { Icon } from '../../core/ui/icons';
import { Spinner } from '../../core/ui/Spinner';
import { useUnreadSummary } from '../../notifications/useUnreadSummary';
import { useActiveWorkspace } from '../../workspace/ActiveWorkspaceContext';
import type { Room } from '../roomRecords';
import { isTeamWorkspace } from './folders';
import { EThreadFilter } from './layoutApi';
import { RoomRow } from './RoomRow';
import { useRoomFilters } from './roomFilterState';
import { useChannelsLayout, useSidebarLists } from './useSidebarLists';
import styles from './RoomsSidebar.module.css';

function SidebarSection({
  testId,
  title,
  rooms,
  empty,
  showAllTo,
  starred,
}: {
  testId: string;
  title: string;
  rooms: Room[];
  empty?: string;
  showAllTo?: string;
  starred?: boolean;
}) {
  const { t } = useTranslation('rooms');
  const navigate = useNavigate();
  const unread = useUnreadSummary();
  const { pathname } = useLocation();
  const openId = getOpenRoomIdFromPath(pathname);
  const { setActiveFolder } = useRoomFilters();
  return (
    <section data-testid={testId} className={styles.section} aria-label={title}>
      <h2 className={styles.sectionTitle}>{title}</h2>
      {rooms.length === 0 && empty && <p className={styles.empty}>{empty}</p>}
      <ul className={styles.rows}>
        {rooms.map((room) => (
          <li key={room.id}>
            <RoomRow
              room={room}
              sectionKey={room.originalSystemKey ?? null}
              unread={unread}
              variant="sidebar"
              starred={starred}
              current={room.id === openId}
              onOpen={(r) => setActiveFolder(r.isDm ? 'dms' : 'threads')}
            />
          </li>
        ))}
      </ul>
      {showAllTo && (
        <button
          type="button"
          data-testid={`${testId}-show-all`}
          className={styles.showAll}
          onClick={() => navigate(showAllTo)}
        >
          {t('rooms:sidebar.showAll', { defaultValue: 'Show all' })}
          <Icon name="chevron-right" size="sm" />
        </button>
      )}
    </section>
  );
}

/** The Rooms tab's sidebar: the workspace, starred rooms and the most recent threads and channels. */
export function RoomsSidebar() {
  const { t } = useTranslation('rooms');
  const {
    activeWorkspace,
    isLoading: workspacesLoading,
    isSwitchingWorkspace,
  } = useActiveWorkspace();
  const layout = useChannelsLayout();
  const lists = useSidebarLists();
  const small = useIsSmallScreen();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const openSearch = () => {
    closeSidebarDrawer();
    if (pathname === SEARCH_ROUTE) {
      document.querySelector<HTMLInputElement>('[data-testid="search-input"]')?.focus();
    } else {
      navigate(getSearchRoute());
    }
  };
  const team = isTeamWorkspace(layout.data?.workspaceType ?? activeWorkspace?.type);
  const dialogs = useRoomDialogs();
  // The dialog opens the new room on the threads tab once it is made.
  const create = (kind: ERoomType.Thread | ERoomType.Channel) => {
    closeSidebarDrawer();
    dialogs.open({ modal: EModals.CreateRoom, kind });
  };

  let body;
  if (lists.isError) {
    body = (
      <div data-testid="sidebar-error" role="alert" className={styles.state}>
        <CenteredText>
          {t('rooms:sidebar.errorLoadingRecent', {
            defaultValue: 'Error loading recent rooms list',
          })}
        </CenteredText>
        <Button icon="retry" onClick={lists.retry}>
          {t('translation:actions.tryAgain', { defaultValue: 'Try again' })}
        </Button>
      </div>
    );
  } else if (lists.isLoading) {
    body = (
      <div className={styles.state}>
        <Spinner size="large" />
      </div>
    );
  } else {
    body = (
      <>
        {lists.starred.length > 0 && (
          <SidebarSection
            testId="sidebar-starred"
            title={t('rooms:folders.starred', { defaultValue: 'Starred' })}
            rooms={lists.starred}
            starred
          />
        )}
        <SidebarSection
          testId="sidebar-threads"
          title={t('rooms:sidebar.recentThreads', { defaultValue: 'Recent Threads' })}
          rooms={lists.threads.rooms}
          empty={t('rooms:sidebar.noThreads', { defaultValue: 'No threads' })}
          showAllTo={lists.threads.showAll ? getThreadsRoute(EThreadFilter.All) : undefined}
        />
        {(team || lists.channels.rooms.length > 0) && (
          <SidebarSection
            testId="sidebar-channels"
            title={t('rooms:sidebar.recentChannels', { defaultValue: 'Recent Channels' })}
            rooms={lists.channels.rooms}
            empty={t('rooms:sidebar.noChannels', { defaultValue: 'No channels' })}
            showAllTo={lists.channels.showAll ? getThreadsRoute(EThreadFilter.Channels) : undefined}
          />
        )}
      </>
    );
  }

  return (
    <nav
      data-testid="rooms-sidebar"
      className={styles.sidebar}
      aria-label={t('rooms:sidebar.label', { defaultValue: 'Rooms' })}
    >
      <header className={styles.header}>
        <span className={styles.workspace} data-testid="sidebar-workspace">
          {activeWorkspace?.name || t('rooms:sidebar.workspace', { defaultValue: 'Workspace' })}
        </span>
        {(workspacesLoading || isSwitchingWorkspace) && <Spinner size="small" />}
        {small && (
          <IconButton
            icon="search"
            label={t('rooms:sidebar.search', { defaultValue: 'Search' })}
            onClick={openSearch}
          />
        )}
        <Menu
          align="end"
          testId="sidebar-new-menu"
          trigger={
            <IconButton
              icon="plus"
              size="sm"
              data-testid="sidebar-new"
              label={t('rooms:roomView.newMenu.label')}
            />
          }
        >
          <MenuItem
            icon="threads"
            testId="sidebar-new-thread"
            onSelect={() => create(ERoomType.Thread)}
          >
            {t('rooms:roomView.newMenu.newThread')}
          </MenuItem>
          {team && (
            <MenuItem
              icon="hash"
              testId="sidebar-new-channel"
              onSelect={() => create(ERoomType.Channel)}
            >
              {t('rooms:roomView.newMenu.newChannel')}
            </MenuItem>
          )}
        </Menu>
      </header>
      <div className={styles.scroll}>{body}</div>
    </nav>
  );
}
