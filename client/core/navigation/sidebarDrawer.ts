import { useEffect, useRef, useSyncExternalStore } from 'react';

/** On small screens the side panel is a drawer over the screen instead. */
let drawerOpen = false;
const listeners = new Set<() => void>();

function setDrawerOpen(open: boolean): void {
  if (open === drawerOpen) return;
  drawerOpen = open;
  for (const listener of [...listeners]) listener();
}

export const openSidebarDrawer = () => setDrawerOpen(true);
export const closeSidebarDrawer = () => setDrawerOpen(false);

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useIsSidebarDrawerOpen(): boolean {
  return useSyncExternalStore(
    subscribe,
    () => drawerOpen,
    () => drawerOpen,
  );
}

/** The drawer covers the screen it leads to, so any change of path closes it. */
export function useCloseDrawerOnPathChange(pathname: string): void {
  const last = useRef(pathname);
  useEffect(() => {
    if (last.current === pathname) return;
    last.current = pathname;
    closeSidebarDrawer();
  }, [pathname]);
}
