import {
  createContext,
  useContext,
  useEffect,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from 'react';
import { useLocation, useNavigate } from 'react-router';
import { sidebarStore } from '../../core/navigation/sidebarStore';
import { RoomDialogHost } from './RoomDialogHost';
import { createRoomView, type RoomView, type RoomViewState } from './roomViewState';

/** The view of the room area around; null outside one. */
export const RoomViewContext = createContext<RoomView | null>(null);

/** Makes the area's view over the router, and keeps it reading the address as it changes. */
function useNewRoomView(): RoomView {
  const navigate = useNavigate();
  const location = useLocation();
  const [view] = useState(() =>
    createRoomView({
      // The window's router keeps the address bar, so it is the address this view reads.
      location: () => ({
        pathname: globalThis.location?.pathname ?? '',
        search: globalThis.location?.search ?? '',
      }),
      replace: (url) => void navigate(url, { replace: true }),
      onPanelOpened: () => sidebarStore.closeSidebarForRightPanel(),
      onPanelClosed: () => sidebarStore.tryOpenSidebarAfterRightPanelClosed(),
    }),
  );
  useEffect(() => {
    view.sync();
  }, [view, location.pathname, location.search]);
  useEffect(() => {
    // Opened from a link that names a panel: make room for it as if it had been opened here.
    if (view.get().panel) sidebarStore.closeSidebarForRightPanel();
    return () => view.dispose();
  }, [view]);
  return view;
}

/**
 * One room area (threads, DMs, live, bookmarks, notifications, search): its view state, kept as
 * long as the area is shown, and its dialog host.
 */
export function RoomViewProvider({ children }: { children: ReactNode }) {
  const view = useNewRoomView();
  return (
    <RoomViewContext.Provider value={view}>
      <RoomDialogHost>{children}</RoomDialogHost>
    </RoomViewContext.Provider>
  );
}

/** The view of the room area around the caller. */
export function useRoomView(): RoomView {
  const view = useContext(RoomViewContext);
  if (!view) throw new Error('useRoomView needs a RoomViewProvider around it');
  return view;
}

export function useRoomViewState(view: RoomView): RoomViewState {
  return useSyncExternalStore(view.subscribe, view.get, view.get);
}

export function usePanelShare(view: RoomView): number {
  return useSyncExternalStore(view.subscribe, view.getPanelShare, view.getPanelShare);
}
