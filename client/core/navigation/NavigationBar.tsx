import type { ComponentPropsWithRef } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { useTranslation } from '../i18n/useTranslation';
import { IconButton } from '../ui/IconButton';
import { Icon, type IconName } from '../ui/icons';
import { Menu, MenuItem } from '../ui/Menu';
import { Tooltip } from '../ui/Tooltip';
import { DownloadDesktopApp } from '../version/DownloadDesktopApp';
import { AccountMenu, type AccountMenuSlot } from './AccountMenu';
import { useIsLiveCallsEnabled } from './liveCalls';
import styles from './NavigationBar.module.css';
import { NavBadge } from './navBadgeSlot';
import { getNavBarItems, type NavBarItem, type NavBarItemKey } from './navBarItems';
import { getSearchRoute } from './routeBuilders';
import { MORE_ROUTE, SEARCH_INPUT_ATTRIBUTE, SEARCH_ROUTE } from './routes';
import { useIsSmallScreen } from './screenSize';
import { useSidePanelContent } from './sidePanelSlot';
import { sidebarStore, useSidebarState } from './sidebarStore';

/** Whether the item's section is the one shown ("New" counts only on the landing screen). */
function isActive(item: NavBarItem, pathname: string): boolean {
  const path = item.route.replace(/\?.*$/, '');
  if (path === '/') return pathname === '/';
  return pathname === path || pathname.startsWith(`${path}/`);
}

function useItemTitle() {
  const { t } = useTranslation('app');
  return (item: NavBarItem) => t(item.titleKey, item.title);
}

type ItemButtonProps = ComponentPropsWithRef<'button'> & {
  testId: string;
  icon: IconName;
  label: string;
  active: boolean;
  /** The item whose badge (unread counts) shows over the icon. */
  badgeKey?: NavBarItemKey;
};

/**
 * One item of the bar: its icon over its title. The title is the button's name; it may be cut
 * short in a narrow bar, so the wide bar also shows it whole as a tooltip.
 */
function ItemButton({ testId, icon, label, active, badgeKey, ...rest }: ItemButtonProps) {
  return (
    <button
      type="button"
      data-testid={testId}
      aria-label={label}
      aria-current={active ? 'page' : undefined}
      className={styles.item}
      {...rest}
    >
      <span className={styles.iconWrap}>
        <Icon name={icon} size="lg" />
        {badgeKey && <NavBadge itemKey={badgeKey} />}
      </span>
      <span className={styles.label}>{label}</span>
    </button>
  );
}

function WideItem(props: ItemButtonProps) {
  return (
    <Tooltip label={props.label} side="right">
      <ItemButton {...props} />
    </Tooltip>
  );
}

/** The wide layout's "More" menu, opening to the right of its button. */
function MoreMenu({ items }: { items: NavBarItem[] }) {
  const { t } = useTranslation('app');
  const title = useItemTitle();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  if (items.length === 0) return null;
  return (
    <Menu
      side="right"
      testId="nav-more-menu"
      trigger={
        <ItemButton
          testId="nav-more"
          icon="more"
          label={t('app:navigation.more', 'More')}
          active={items.some((item) => isActive(item, pathname))}
        />
      }
    >
      {items.map((item) => (
        <MenuItem
          key={item.key}
          icon={item.icon}
          testId={`nav-more-${item.key}`}
          current={isActive(item, pathname)}
          onSelect={() => void navigate(item.route)}
        >
          {title(item)}
        </MenuItem>
      ))}
    </Menu>
  );
}

/** What both bars read: texts, the current path and the items for the layout. */
function useNavBar(isSmallScreen: boolean) {
  const { t } = useTranslation('app');
  const title = useItemTitle();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const liveCallsEnabled = useIsLiveCallsEnabled();
  return { t, title, navigate, pathname, ...getNavBarItems({ isSmallScreen, liveCallsEnabled }) };
}

/** The wide layout's bar at the left edge. */
export function WideNavigationBar({ accountMenuTop }: { accountMenuTop?: AccountMenuSlot }) {
  const { t, title, navigate, pathname, tabs, more } = useNavBar(false);
  const { isSidebarClosed } = useSidebarState();
  const hasSidePanel = useSidePanelContent() !== null;
  const searchShown = pathname === SEARCH_ROUTE || pathname.startsWith(`${SEARCH_ROUTE}/`);

  const openSearch = () => {
    if (searchShown) {
      document.querySelector<HTMLElement>(`[${SEARCH_INPUT_ATTRIBUTE}]`)?.focus();
      return;
    }
    void navigate(getSearchRoute({ filter: { includePeople: true, includeChannel: true } }));
  };

  const toggleLabel = isSidebarClosed
    ? t('translation:actions.open', 'Open')
    : t('translation:actions.close', 'Close');
  const buttons = tabs.map((item) => (
    <WideItem
      key={item.key}
      testId={`nav-${item.key}`}
      icon={item.icon}
      label={title(item)}
      active={isActive(item, pathname)}
      badgeKey={item.key}
      onClick={() => void navigate(item.route)}
    />
  ));
  buttons.splice(
    1,
    0,
    <WideItem
      key="search"
      testId="nav-search"
      icon="search"
      label={t('app:navigation.search', 'Search')}
      active={searchShown}
      onClick={openSearch}
    />,
  );

  return (
    <nav
      data-testid="navigation-bar"
      data-layout="wide"
      aria-label={t('app:navigation.label', 'Sections')}
      className={styles.wide}
    >
      {/* The toggle only means something while there is a panel to show or hide. */}
      {hasSidePanel && (
        <IconButton
          data-testid="nav-panel-toggle"
          icon={isSidebarClosed ? 'panel-open' : 'panel-close'}
          label={toggleLabel}
          tooltip="right"
          aria-expanded={!isSidebarClosed}
          className={styles.toggle}
          onClick={() => sidebarStore.toggleSidebarAndDisableAutoToggle()}
        />
      )}
      {buttons}
      <MoreMenu items={more} />
      <div className={styles.spacer} />
      <div className={styles.bottom}>
        <DownloadDesktopApp compact />
        <AccountMenu top={accountMenuTop} />
      </div>
    </nav>
  );
}

/** The small layout's bar along the bottom edge; "More" leads to its own screen. */
export function SmallNavigationBar() {
  const { t, title, navigate, pathname, tabs, more } = useNavBar(true);
  return (
    <nav
      data-testid="navigation-bar"
      data-layout="small"
      aria-label={t('app:navigation.label', 'Sections')}
      className={styles.small}
    >
      {tabs.map((item) => (
        <ItemButton
          key={item.key}
          testId={`nav-${item.key}`}
          icon={item.icon}
          label={title(item)}
          active={isActive(item, pathname)}
          badgeKey={item.key}
          onClick={() => void navigate(item.route)}
        />
      ))}
      {more.length > 0 && (
        <ItemButton
          testId="nav-more"
          icon="more"
          label={t('app:navigation.more', 'More')}
          active={pathname === MORE_ROUTE || more.some((item) => isActive(item, pathname))}
          onClick={() => void navigate(MORE_ROUTE)}
        />
      )}
    </nav>
  );
}

/** The bar of the current layout. */
export function NavigationBar() {
  return useIsSmallScreen() ? <SmallNavigationBar /> : <WideNavigationBar />;
}

/** The "/more" screen's list: the items that do not fit the bar of the current layout. */
export function MoreItemsList() {
  const title = useItemTitle();
  const navigate = useNavigate();
  const { more } = getNavBarItems({
    isSmallScreen: useIsSmallScreen(),
    liveCallsEnabled: useIsLiveCallsEnabled(),
  });
  return (
    <ul data-testid="more-items" className={styles.moreList}>
      {more.map((item) => (
        <li key={item.key}>
          <button
            type="button"
            data-testid={`more-${item.key}`}
            className={styles.moreRow}
            onClick={() => void navigate(item.route)}
          >
            <Icon name={item.icon} size="lg" />
            {title(item)}
            <Icon name="chevron-right" />
          </button>
        </li>
      ))}
    </ul>
  );
}
