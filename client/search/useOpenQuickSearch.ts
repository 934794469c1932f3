import { useCallback } from 'react';
import { useNavigate } from 'react-router';
import { getSearchRoute } from '../core/navigation/routeBuilders';
import { useIsSmallScreen } from '../core/navigation/screenSize';
import { quickSearchRequests } from './quickSearchRequests';

/**
 * "Search messages" of a room: the quick search box scoped to the room. Small screens have no
 * room for the box and get the search screen filtered to the room instead, as the shortcut does;
 * so does a window where no box is listening.
 */
export function useOpenQuickSearch(): (roomId: string) => void {
  const navigate = useNavigate();
  const small = useIsSmallScreen();
  return useCallback(
    (roomId: string) => {
      if (small || !quickSearchRequests.open(roomId)) {
        void navigate(getSearchRoute({ filter: { channelId: roomId } }));
      }
    },
    [navigate, small],
  );
}
