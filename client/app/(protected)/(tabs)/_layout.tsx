import { useEffect } from 'react';
import { Outlet, useLocation } from 'react-router';
import { installExternalLinkInterception } from '../../../core/host/linkInterception';
import { SectionFrame } from '../../../core/navigation/SectionFrame';
import { useCloseDrawerOnPathChange } from '../../../core/navigation/sidebarDrawer';
import { useSectionPreloading } from '../../../core/navigation/useSectionPreloading';

/** The section screens inside the navigation frame. */
export default function TabsLayout() {
  const { pathname } = useLocation();
  useSectionPreloading(pathname);
  useCloseDrawerOnPathChange(pathname);
  useEffect(() => installExternalLinkInterception(), []);
  return (
    <SectionFrame>
      <Outlet />
    </SectionFrame>
  );
}
