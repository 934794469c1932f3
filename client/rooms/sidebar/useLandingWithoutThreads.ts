import { useEffect, useRef } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { COMPOSE_ROUTE, ROOMS_ROUTE } from '../../core/navigation/routes';
import { useActiveWorkspace } from '../../workspace/ActiveWorkspaceContext';
import { hasThreads } from '../sections';
import { useChannelsLayout } from './useSidebarLists';

/**
 * Once per active workspace, a user on the rooms list whose layout holds no thread goes to the
 * compose screen. Only the list path itself counts: a room path ("/r/{id}") stays, so a user who
 * just made their first room is not sent away from it, and a layout still being refetched (after
 * that creation, say) decides nothing.
 */
export function useLandingWithoutThreads(): void {
  const { activeWorkspaceId } = useActiveWorkspace();
  const layout = useChannelsLayout();
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const doneFor = useRef<string | null>(null);

  useEffect(() => {
    if (!activeWorkspaceId || doneFor.current === activeWorkspaceId) return;
    if (pathname !== ROOMS_ROUTE || !layout.data || layout.isFetching) return;
    doneFor.current = activeWorkspaceId;
    if (!hasThreads(layout.data.sections)) navigate(COMPOSE_ROUTE, { replace: true });
  }, [activeWorkspaceId, pathname, layout.data, layout.isFetching, navigate]);
}
