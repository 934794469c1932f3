import type { QueryClient } from '@tanstack/react-query';
import { updateWorkspace, type WorkspaceUpdate } from './workspaceApi';
import type { MyWorkspaces } from './workspaceRecords';

/** The pause before the list is read again, so the service's answer includes the change. */
export const WORKSPACE_REFRESH_DELAY_MS = 100;

function withName(list: MyWorkspaces, workspaceId: string, name: string): MyWorkspaces {
  return {
    ...list,
    workspaces: list.workspaces.map((workspace) =>
      workspace.id === workspaceId ? { ...workspace, name } : workspace,
    ),
  };
}

/**
 * Sends a change of a workspace with the cached list patched at once; the patch is undone when
 * the service refuses. The list is then read again, without letting that read move the active
 * workspace: a rename must never look like a switch.
 */
export async function updateWorkspaceOptimistically(
  client: QueryClient,
  listKey: readonly unknown[],
  workspaceId: string,
  update: WorkspaceUpdate,
): Promise<void> {
  await client.cancelQueries({ queryKey: listKey });
  const previous = client.getQueryData<MyWorkspaces>(listKey);
  if (previous && 'name' in update) {
    client.setQueryData(listKey, withName(previous, workspaceId, update.name));
  }
  try {
    await updateWorkspace(workspaceId, update);
  } catch (error) {
    if (previous) client.setQueryData(listKey, previous);
    throw error;
  }
  const previousActive = previous?.activeWorkspaceId;
  setTimeout(() => {
    void client.invalidateQueries({ queryKey: listKey }).then(() => {
      const now = client.getQueryData<MyWorkspaces>(listKey);
      if (previousActive && now && now.activeWorkspaceId !== previousActive) {
        client.setQueryData(listKey, { ...now, activeWorkspaceId: previousActive });
      }
    });
  }, WORKSPACE_REFRESH_DELAY_MS);
}
