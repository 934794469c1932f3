import { useEffect } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { applyWorkspaceIdQuery, type WorkspaceQueryInput } from './workspaceQuery';

/**
 * Follows a "workspaceId" in the current route (for the section screens): switches to it when
 * allowed, then replaces the route without the key. The workspace feature supplies its list, the
 * active id and the switch.
 */
export function useWorkspaceIdQuery({
  activeWorkspaceId,
  workspaces,
  switchWorkspace,
}: Omit<WorkspaceQueryInput, 'search'>): void {
  const { pathname, search, hash } = useLocation();
  const navigate = useNavigate();
  useEffect(() => {
    const rest = applyWorkspaceIdQuery({ search, activeWorkspaceId, workspaces, switchWorkspace });
    if (rest !== undefined) void navigate(pathname + rest + hash, { replace: true });
  }, [pathname, search, hash, activeWorkspaceId, workspaces, switchWorkspace, navigate]);
}
