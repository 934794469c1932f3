import type { QueryClient } from '@tanstack/react-query';
import { getRoomRoute } from '../../core/navigation/routeBuilders';
import { ERoomTab } from '../../core/navigation/routes';
import type { ChannelsLayout } from '../roomRecords';
import { RoomQueryKeys } from '../roomQueryKeys';
import { findDM, type getOrCreateLandingDM } from '../roomsApi';
import { findDmInLayout, getCanonicalDmName } from './canonicalDmName';
import { getLandingDMForAction } from './landingDm';

export interface OpenOrCreateDMEnvironment {
  client: QueryClient;
  workspaceId: string | null | undefined;
  currentUserId: string;
  navigate: (path: string, options: { replace: boolean }) => void;
  api?: {
    findDM?: typeof findDM;
    getOrCreateLandingDM?: typeof getOrCreateLandingDM;
  };
}

export interface OpenOrCreateDMOptions {
  /** Replace (the default) or push the history entry. */
  navigation?: 'replace' | 'push';
  currentRoomId?: string | null;
  isCurrentRoomLandingDM?: boolean;
  signal?: AbortSignal;
  /** Called just before leaving for an existing DM. */
  beforeLeaveToDM?: () => void;
  /** Called just before leaving for the landing DM. */
  beforeLeaveToLandingDM?: () => void;
  /** Query text added to the route after "&", e.g. "selecting=true". */
  extraQuery?: string;
}

export type OpenOrCreateDMResult =
  | { kind: 'existing'; roomId: string }
  | { kind: 'landing'; roomId: string }
  | { kind: 'stayed' }
  | { kind: 'aborted' };

export function getDMRoute(roomId: string, extraQuery?: string): string {
  const route = getRoomRoute(roomId, ERoomTab.DMs);
  return extraQuery ? `${route}&${extraQuery}` : route;
}

/**
 * Opens the DM of exactly these people (and the signed-in user): the one in the cached layout,
 * else the one the service knows, else the landing DM where the first message will make it.
 * Every await is followed by a look at the signal: an answer that arrives after the caller moved
 * on (another selection, another room) never navigates.
 */
export async function openOrCreateDM(
  env: OpenOrCreateDMEnvironment,
  userIds: readonly string[],
  options: OpenOrCreateDMOptions = {},
): Promise<OpenOrCreateDMResult> {
  const { signal, currentRoomId } = options;
  if (signal?.aborted) return { kind: 'aborted' };
  const ids = [...new Set(userIds.filter((id) => id && id.trim()))];
  if (ids.length === 0) return { kind: 'stayed' };
  const replace = (options.navigation ?? 'replace') === 'replace';

  const goToDM = (roomId: string): OpenOrCreateDMResult => {
    if (roomId === currentRoomId) return { kind: 'stayed' };
    options.beforeLeaveToDM?.();
    env.navigate(getDMRoute(roomId, options.extraQuery), { replace });
    return { kind: 'existing', roomId };
  };

  const layout = env.client.getQueryData<ChannelsLayout>(
    RoomQueryKeys.channelsLayout(env.workspaceId),
  );
  const local = findDmInLayout(layout, getCanonicalDmName(ids, env.currentUserId));
  if (local) return goToDM(local.id);

  const found = await (env.api?.findDM ?? findDM)(ids, signal);
  if (signal?.aborted) return { kind: 'aborted' };
  if (found.exists && found.channelId) return goToDM(found.channelId);

  if (options.isCurrentRoomLandingDM) return { kind: 'stayed' };
  const landing = await getLandingDMForAction(
    { client: env.client, workspaceId: env.workspaceId, api: env.api },
    signal,
  );
  if (signal?.aborted) return { kind: 'aborted' };
  if (!landing || landing === currentRoomId) return { kind: 'stayed' };
  options.beforeLeaveToLandingDM?.();
  env.navigate(getDMRoute(landing, options.extraQuery), { replace });
  return { kind: 'landing', roomId: landing };
}
