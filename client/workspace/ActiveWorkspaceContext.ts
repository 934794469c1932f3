import { createContext, useContext } from 'react';
import type { EWorkspaceRole } from './workspaceRoles';
import type { Workspace } from './workspaceRecords';

/** What every screen of the signed-in client knows about the active workspace. */
export interface ActiveWorkspaceState {
  isLoading: boolean;
  workspaces: Workspace[] | null;
  activeWorkspaceId: string | null;
  activeWorkspace: Workspace | null;
  currentRole: EWorkspaceRole | string | null;
  activeWorkspaceBlocked: boolean;
  /** Resolves when done; failures are reported to the user here and never thrown. */
  switchWorkspace: (workspaceId: string, redirect?: boolean) => Promise<void>;
  isSwitchingWorkspace: boolean;
  refetch: () => Promise<unknown>;
  /** The cache key of the workspace list (it carries the account). */
  listKey: readonly unknown[];
}

const noop = async () => undefined;

export const NO_ACTIVE_WORKSPACE: ActiveWorkspaceState = Object.freeze({
  isLoading: false,
  workspaces: null,
  activeWorkspaceId: null,
  activeWorkspace: null,
  currentRole: null,
  activeWorkspaceBlocked: false,
  switchWorkspace: noop,
  isSwitchingWorkspace: false,
  refetch: noop,
  listKey: [],
});

export const ActiveWorkspaceContext = createContext<ActiveWorkspaceState>(NO_ACTIVE_WORKSPACE);

export function useActiveWorkspace(): ActiveWorkspaceState {
  return useContext(ActiveWorkspaceContext);
}
