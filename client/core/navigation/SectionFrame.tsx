import type { ReactNode } from 'react';
import { SmallNavigationBar, WideNavigationBar } from './NavigationBar';
import { TooltipProvider } from '../ui/Tooltip';
import { useIsSmallScreen } from './screenSize';
import { isSidebarShown, useSidebarState } from './sidebarStore';
import styles from './SectionFrame.module.css';
import { OpenSidebarButton, SidebarDrawer, SidePanel, useHasSidePanel } from './SidePanel';

/**
 * The frame of the signed-in screens: the navigation bar at the left with the side panel in the
 * wide layout, a bar along the bottom with the panel as a drawer in the small one. The screen is
 * the page's main region.
 */
export function SectionFrame({ children }: { children: ReactNode }) {
  return (
    <TooltipProvider>
      <Frame>{children}</Frame>
    </TooltipProvider>
  );
}

function Frame({ children }: { children: ReactNode }) {
  const small = useIsSmallScreen();
  const sidebar = useSidebarState();
  const hasSidePanel = useHasSidePanel();

  if (small) {
    return (
      <div data-testid="sections" data-layout="small" className={styles.small}>
        {hasSidePanel && (
          <div className={styles.smallTop}>
            <OpenSidebarButton />
          </div>
        )}
        <main className={styles.body}>{children}</main>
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
    <div data-testid="sections" data-layout="wide" className={styles.wide}>
      <WideNavigationBar />
      {hasSidePanel && isSidebarShown(sidebar, false) && <SidePanel />}
      <main className={styles.body}>{children}</main>
    </div>
  );
}
