import type { QueryClient } from '@tanstack/react-query';
import { RoomQueryKeys } from '../roomQueryKeys';
import { deleteLandingDM, getOrCreateLandingDM } from '../roomsApi';

export interface LandingDmEnvironment {
  client: QueryClient;
  workspaceId: string | null | undefined;
  api?: {
    getOrCreateLandingDM?: typeof getOrCreateLandingDM;
    deleteLandingDM?: typeof deleteLandingDM;
  };
  log?: (message: string) => void;
}

/**
 * The landing DM's id for an action: the cached one when there is one, else asked for, stored
 * and the DM lists refreshed (a new landing DM may just have been made).
 */
export async function getLandingDMForAction(
  env: LandingDmEnvironment,
  signal?: AbortSignal,
): Promise<string> {
  const key = RoomQueryKeys.landingDM(env.workspaceId);
  const cached = env.client.getQueryData<string>(key);
  if (cached) return cached;
  const id = await (env.api?.getOrCreateLandingDM ?? getOrCreateLandingDM)(signal);
  env.client.setQueryData(key, id);
  void env.client.invalidateQueries({ queryKey: RoomQueryKeys.dmsAllFilters(env.workspaceId) });
  return id;
}

/** Deletes the landing DM and forgets it; the layout is read again. */
export async function deleteLandingDMAndForget(env: LandingDmEnvironment): Promise<void> {
  await (env.api?.deleteLandingDM ?? deleteLandingDM)();
  if (!env.workspaceId) {
    (env.log ?? console.warn)(
      '[useDeleteLandingDM] No activeWorkspaceId available for query invalidation',
    );
    return;
  }
  env.client.removeQueries({ queryKey: RoomQueryKeys.landingDM(env.workspaceId) });
  void env.client.invalidateQueries({ queryKey: RoomQueryKeys.channelsLayout(env.workspaceId) });
}
