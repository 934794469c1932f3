import { useEffect, type ReactNode } from 'react';
import { useLocation } from 'react-router';
import { DMS_ROUTE } from '../../core/navigation/routes';
import { setSidePanelContent } from '../../core/navigation/sidePanelSlot';
import { RoomDialogHost } from '../screen/RoomDialogHost';
import { DmList } from './DmList';
import { RoomFilterProvider } from './roomFilterState';
import { RoomsSidebar } from './RoomsSidebar';

/**
 * The DMs section keeps its list in the panel; every other screen has the rooms sidebar. The
 * panel has its own room dialogs (the New menu's create dialog, the rows' menus).
 */
function PanelContent() {
  const { pathname } = useLocation();
  const inDms = pathname === DMS_ROUTE || pathname.startsWith(`${DMS_ROUTE}/`);
  return <RoomDialogHost>{inDms ? <DmList /> : <RoomsSidebar />}</RoomDialogHost>;
}

const renderPanel = () => <PanelContent />;

/**
 * The signed-in client's room lists: the filter state the lists and room headers share, and the
 * sidebar in the left side panel for as long as the signed-in area is up.
 */
export function RoomListsProvider({ children }: { children: ReactNode }) {
  useEffect(() => {
    setSidePanelContent(renderPanel);
    return () => setSidePanelContent(null);
  }, []);
  return <RoomFilterProvider>{children}</RoomFilterProvider>;
}
