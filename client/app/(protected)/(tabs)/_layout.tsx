import { useEffect } from 'react';
import { Outlet, useLocation } from 'react-router';
import { installExternalLinkInterception } from '../../../core/host/linkInterception';
import { SmallNavigationBar, WideNavigationBar } from '../../../core/navigation/NavigationBar';
import { useIsSmallScreen } from '../../../core/navigation/screenSize';
import { useCloseDrawerOnPathChange } from '../../../core/navigation/sidebarDrawer';
import { isSidebarShown, useSidebarState } from '../../../core/navigation/sidebarStore';
import { OpenSidebarButton, SidebarDrawer, SidePanel } from '../../../core/navigation/SidePanel';
import { useSectionPreloading } from '../../../core/navigation/useSectionPreloading';

const sectionBody = {
  flex: 1,
  display: 'flex',
  flexDirection: 'column',
  minWidth: 0,
  minHeight: 0,
  background: 'var(--panel-body-background, transparent)',
} as const;

/**
 * The section screens with the navigation bar between them: a bar at the left with the side
 * panel in the wide layout, a bar along the bottom with the panel as a drawer in the small one.
 */
export default function TabsLayout() {
  const { pathname } = useLocation();
  const small = useIsSmallScreen();
  const sidebar = useSidebarState();
  useSectionPreloading(pathname);
  useCloseDrawerOnPathChange(pathname);
  useEffect(() => installExternalLinkInterception(), []);

  if (small) {
    return (
      <div data-testid="sections" data-layout="small" style={{ ...sectionBody, flex: 1 }}>
        <div style={{ display: 'flex', padding: '4px 8px' }}>
          <OpenSidebarButton />
        </div>
        <div style={sectionBody}>
          <Outlet />
        </div>
        <SmallNavigationBar />
        <SidebarDrawer />
      </div>
    );
  }
  // HostTitleArea (core/host) would wrap the wide layout here, with its content pushed below the
  // strip. It stays unmounted: the Linux shell keeps the window manager's own title bar and
  // buttons (a decorated GTK window), so a drawn strip would be a second title bar. Worse, the
  // platform check reads any shell that is not Windows as macOS, so Linux would get the macOS
  // drag area over a window that has no hidden title bar to replace. Mount it here once a shell
  // with an undecorated window (Windows, macOS) exists.
  return (
    <div
      data-testid="sections"
      data-layout="wide"
      style={{ flex: 1, display: 'flex', minHeight: 0, minWidth: 0 }}
    >
      <WideNavigationBar />
      {isSidebarShown(sidebar, false) && <SidePanel />}
      <main style={sectionBody}>
        <Outlet />
      </main>
    </div>
  );
}
