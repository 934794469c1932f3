import { useEffect, useRef, useState, type CSSProperties } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { useTranslation } from '../i18n/useTranslation';
import { DownloadDesktopApp } from '../version/DownloadDesktopApp';
import { AccountMenu } from './AccountMenu';
import { useIsLiveCallsEnabled } from './liveCalls';
import { getNavBarItems, type NavBarItem } from './navBarItems';
import { getSearchRoute } from './routeBuilders';
import { MORE_ROUTE, SEARCH_INPUT_ATTRIBUTE, SEARCH_ROUTE } from './routes';
import { useIsSmallScreen } from './screenSize';
import { sidebarStore, useSidebarState } from './sidebarStore';

const ICONS: Readonly<Record<string, string>> = {
  plus: '+',
  threads: '#',
  chat: '\u{1F4AC}',
  bell: '\u{1F514}',
  bookmark: '\u{1F516}',
  gear: '\u2699',
  video: '\u{1F3A5}',
  search: '\u{1F50D}',
  more: '\u2026',
  panel: '\u2630',
};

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

const itemButton = (active: boolean, vertical: boolean): CSSProperties => ({
  display: 'flex',
  flexDirection: 'column',
  alignItems: 'center',
  justifyContent: 'center',
  gap: 2,
  width: vertical ? 56 : undefined,
  flex: vertical ? undefined : 1,
  minHeight: 48,
  border: 'none',
  borderRadius: 8,
  fontSize: 11,
  color: 'inherit',
  background: active ? 'rgba(37, 99, 235, 0.15)' : 'transparent',
  cursor: 'pointer',
});

function ItemButton({
  testId,
  icon,
  label,
  active,
  vertical,
  onPress,
}: {
  testId: string;
  icon: string;
  label: string;
  active: boolean;
  vertical: boolean;
  onPress: () => void;
}) {
  return (
    <button
      type="button"
      data-testid={testId}
      aria-label={label}
      aria-current={active ? 'page' : undefined}
      title={label}
      onClick={onPress}
      style={itemButton(active, vertical)}
    >
      <span aria-hidden style={{ fontSize: 18 }}>
        {ICONS[icon] ?? ''}
      </span>
      <span>{label}</span>
    </button>
  );
}

/** The wide layout's "More" menu: a pop-up list next to its button. */
function MoreMenu({ items }: { items: NavBarItem[] }) {
  const { t } = useTranslation('app');
  const title = useItemTitle();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const close = (event: PointerEvent) => {
      if (root.current && !root.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('pointerdown', close);
    return () => document.removeEventListener('pointerdown', close);
  }, [open]);

  if (items.length === 0) return null;
  const label = t('app:navigation.more', 'More');
  return (
    <div ref={root} style={{ position: 'relative' }}>
      <ItemButton
        testId="nav-more"
        icon="more"
        label={label}
        active={items.some((item) => isActive(item, pathname))}
        vertical
        onPress={() => setOpen((value) => !value)}
      />
      {open && (
        <div
          role="menu"
          data-testid="nav-more-menu"
          style={{
            position: 'absolute',
            left: '100%',
            top: 0,
            marginLeft: 8,
            minWidth: 180,
            padding: 4,
            borderRadius: 8,
            background: 'Canvas',
            color: 'CanvasText',
            boxShadow: '0 4px 16px rgba(0, 0, 0, 0.25)',
            zIndex: 50,
          }}
        >
          {items.map((item) => (
            <button
              key={item.key}
              type="button"
              role="menuitem"
              data-testid={`nav-more-${item.key}`}
              onClick={() => {
                setOpen(false);
                navigate(item.route);
              }}
              style={{
                display: 'flex',
                gap: 8,
                width: '100%',
                padding: '8px 10px',
                border: 'none',
                borderRadius: 6,
                background: 'transparent',
                color: 'inherit',
                textAlign: 'left',
                cursor: 'pointer',
              }}
            >
              <span aria-hidden>{ICONS[item.icon] ?? ''}</span>
              {title(item)}
            </button>
          ))}
        </div>
      )}
    </div>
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
export function WideNavigationBar() {
  const { t, title, navigate, pathname, tabs, more } = useNavBar(false);
  const { isSidebarClosed } = useSidebarState();
  const searchShown = pathname === SEARCH_ROUTE || pathname.startsWith(`${SEARCH_ROUTE}/`);

  const openSearch = () => {
    if (searchShown) {
      document.querySelector<HTMLElement>(`[${SEARCH_INPUT_ATTRIBUTE}]`)?.focus();
      return;
    }
    navigate(getSearchRoute({ filter: { includePeople: true, includeChannel: true } }));
  };

  const toggleLabel = isSidebarClosed
    ? t('translation:actions.open', 'Open')
    : t('translation:actions.close', 'Close');
  const buttons = tabs.map((item) => (
    <ItemButton
      key={item.key}
      testId={`nav-${item.key}`}
      icon={item.icon}
      label={title(item)}
      active={isActive(item, pathname)}
      vertical
      onPress={() => navigate(item.route)}
    />
  ));
  buttons.splice(
    1,
    0,
    <ItemButton
      key="search"
      testId="nav-search"
      icon="search"
      label={t('app:navigation.search', 'Search')}
      active={searchShown}
      vertical
      onPress={openSearch}
    />,
  );

  return (
    <nav
      data-testid="navigation-bar"
      data-layout="wide"
      style={{
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        gap: 4,
        width: 68,
        padding: '8px 0',
        borderRight: '1px solid rgba(128, 128, 128, 0.2)',
      }}
    >
      <button
        type="button"
        data-testid="nav-panel-toggle"
        aria-label={toggleLabel}
        title={toggleLabel}
        aria-pressed={!isSidebarClosed}
        onClick={() => sidebarStore.toggleSidebarAndDisableAutoToggle()}
        style={{ ...itemButton(false, true), minHeight: 36 }}
      >
        <span aria-hidden>{ICONS.panel}</span>
      </button>
      {buttons}
      <MoreMenu items={more} />
      <div style={{ flex: 1 }} />
      <DownloadDesktopApp />
      <AccountMenu />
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
      style={{
        display: 'flex',
        gap: 2,
        padding: 4,
        borderTop: '1px solid rgba(128, 128, 128, 0.2)',
      }}
    >
      {tabs.map((item) => (
        <ItemButton
          key={item.key}
          testId={`nav-${item.key}`}
          icon={item.icon}
          label={title(item)}
          active={isActive(item, pathname)}
          vertical={false}
          onPress={() => navigate(item.route)}
        />
      ))}
      {more.length > 0 && (
        <ItemButton
          testId="nav-more"
          icon="more"
          label={t('app:navigation.more', 'More')}
          active={pathname === MORE_ROUTE || more.some((item) => isActive(item, pathname))}
          vertical={false}
          onPress={() => navigate(MORE_ROUTE)}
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
    <ul data-testid="more-items" style={{ listStyle: 'none', margin: 0, padding: 8 }}>
      {more.map((item) => (
        <li key={item.key}>
          <button
            type="button"
            data-testid={`more-${item.key}`}
            onClick={() => navigate(item.route)}
            style={{
              display: 'flex',
              gap: 12,
              width: '100%',
              padding: '12px 8px',
              border: 'none',
              background: 'transparent',
              color: 'inherit',
              textAlign: 'left',
              fontSize: 16,
              cursor: 'pointer',
            }}
          >
            <span aria-hidden>{ICONS[item.icon] ?? ''}</span>
            {title(item)}
          </button>
        </li>
      ))}
    </ul>
  );
}
