import type { QueryClient } from '@tanstack/react-query';
import { WorkspaceQueryKeys } from './workspaceQueryKeys';
import { setActiveWorkspace } from './workspaceApi';

export interface SwitchDependencies {
  client: QueryClient;
  accountId: string | undefined;
  /** Keeps the new id for this account (storage and this window). */
  remember: (workspaceId: string) => void;
}

/**
 * Tells the service, then reloads what depends on the active workspace. The id is kept only
 * after the service agreed, so a refused switch leaves everything as it was.
 */
export async function switchActiveWorkspace(
  { client, accountId, remember }: SwitchDependencies,
  workspaceId: string,
): Promise<void> {
  await setActiveWorkspace(workspaceId);
  await Promise.all([
    client.refetchQueries({ queryKey: WorkspaceQueryKeys.list(accountId) }, { throwOnError: true }),
    client.refetchQueries({ queryKey: WorkspaceQueryKeys.activeMembersCount() }),
  ]);
  remember(workspaceId);
}
