import { useEffect } from 'react';
import { Outlet, useLocation } from 'react-router';
import { installExternalLinkInterception } from '../../../core/host/linkInterception';
import { SectionFrame } from '../../../core/navigation/SectionFrame';
import { useCloseDrawerOnPathChange } from '../../../core/navigation/sidebarDrawer';
import { useSectionPreloading } from '../../../core/navigation/useSectionPreloading';
import { useLandingWithoutThreads } from '../../../rooms/sidebar/useLandingWithoutThreads';
import { QuickSearch } from '../../../search/QuickSearch';
import { WorkspaceSwitcher } from '../../../workspace/WorkspaceSwitcher';

const workspaceSwitcher = (close: () => void) => <WorkspaceSwitcher onSwitched={close} />;

/** The section screens inside the navigation frame. */
export default function TabsLayout() {
  const { pathname } = useLocation();
  useSectionPreloading(pathname);
  useCloseDrawerOnPathChange(pathname);
  useLandingWithoutThreads();
  useEffect(() => installExternalLinkInterception(), []);
  return (
    <SectionFrame accountMenuTop={workspaceSwitcher}>
      <Outlet />
      <QuickSearch />
    </SectionFrame>
  );
}
