import { useQuery, useQueryClient } from '@tanstack/react-query';
import {
  useCallback,
  useEffect,
  useMemo,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from 'react';
import { useNavigate } from 'react-router';
import { useTranslation } from '../core/i18n/useTranslation';
import { COMPOSE_ROUTE } from '../core/navigation/routes';
import { useWorkspaceIdQuery } from '../core/navigation/useWorkspaceIdQuery';
import { useSessionState } from '../core/session/SessionContext';
import { ActiveWorkspaceIdStore } from '../core/stores';
import { showToast } from '../core/ui/toastStore';
import { activeWorkspaceIdSource } from './activeWorkspaceIdSource';
import { chooseActiveWorkspaceId, RememberedWorkspace } from './activeWorkspaceRules';
import { ActiveWorkspaceContext, type ActiveWorkspaceState } from './ActiveWorkspaceContext';
import { switchActiveWorkspace } from './switchWorkspace';
import { ACTIVE_WORKSPACE_MEMBERS_COUNT_KEY, myWorkspacesKey } from './userQueryKeys';
import { getActiveWorkspaceMembersCount, getMyWorkspaces } from './workspaceApi';

const LIST_STALE_MS = 30_000;

/**
 * The active workspace of the signed-in account. Lives inside the signed-in area, which is rebuilt
 * when the account changes, so each account starts again from its own stored id.
 */
export function WorkspaceProvider({ children }: { children: ReactNode }) {
  const { activeAccountId } = useSessionState();
  const client = useQueryClient();
  const navigate = useNavigate();
  const { t } = useTranslation('workspaces');
  const [remembered] = useState(() => new RememberedWorkspace(ActiveWorkspaceIdStore));
  const rememberedId = useSyncExternalStore(remembered.subscribe, remembered.get);
  const [isSwitchingWorkspace, setSwitching] = useState(false);

  const listKey = useMemo(() => myWorkspacesKey(activeAccountId), [activeAccountId]);
  const list = useQuery({
    queryKey: listKey,
    queryFn: ({ signal }) => getMyWorkspaces(signal),
    staleTime: LIST_STALE_MS,
    refetchOnWindowFocus: false,
    enabled: !!activeAccountId,
  });

  useEffect(() => {
    if (list.data) remembered.receiveList(list.data);
  }, [list.data, remembered]);

  const activeWorkspaceId = chooseActiveWorkspaceId({
    list: list.data,
    listAccountId: activeAccountId,
    currentAccountId: activeAccountId,
    isFetching: list.isFetching,
    remembered: rememberedId,
  });

  const count = useQuery({
    queryKey: ACTIVE_WORKSPACE_MEMBERS_COUNT_KEY,
    queryFn: ({ signal }) => getActiveWorkspaceMembersCount(signal),
    enabled: activeWorkspaceId !== null,
    meta: { persist: false },
  });

  // Engines outside React (the realtime gateway) follow the id through this source.
  useEffect(() => {
    activeWorkspaceIdSource.set(activeWorkspaceId);
  }, [activeWorkspaceId]);
  useEffect(() => () => activeWorkspaceIdSource.set(null), []);

  const switchWorkspace = useCallback(
    async (workspaceId: string, redirect = false) => {
      setSwitching(true);
      try {
        await switchActiveWorkspace(
          { client, accountId: activeAccountId, remember: (id) => remembered.remember(id) },
          workspaceId,
        );
        if (redirect) void navigate(COMPOSE_ROUTE, { replace: true });
      } catch (error) {
        console.error('[WorkspaceSelector] Error switching workspace:', error);
        showToast({
          type: 'error',
          title: t('switchFailed', 'Failed to switch workspace'),
          message: error instanceof Error ? error.message : undefined,
        });
      } finally {
        setSwitching(false);
      }
    },
    [client, activeAccountId, remembered, navigate, t],
  );

  const refetch = list.refetch;
  const workspaces = list.data?.workspaces ?? null;
  const value = useMemo<ActiveWorkspaceState>(() => {
    const activeWorkspace = workspaces?.find((w) => w.id === activeWorkspaceId) ?? null;
    return {
      isLoading: list.isLoading || count.isLoading,
      workspaces,
      activeWorkspaceId,
      activeWorkspace,
      currentRole: activeWorkspace?.role ?? null,
      activeWorkspaceBlocked: activeWorkspace?.isBlocked === true,
      switchWorkspace,
      isSwitchingWorkspace,
      refetch,
      listKey,
    };
  }, [
    list.isLoading,
    count.isLoading,
    workspaces,
    activeWorkspaceId,
    switchWorkspace,
    isSwitchingWorkspace,
    refetch,
    listKey,
  ]);

  return (
    <ActiveWorkspaceContext.Provider value={value}>
      <WorkspaceIdQueryFollower state={value} />
      {children}
    </ActiveWorkspaceContext.Provider>
  );
}

/** A "workspaceId" in any signed-in route switches to that workspace, then leaves the address. */
function WorkspaceIdQueryFollower({ state }: { state: ActiveWorkspaceState }) {
  const { switchWorkspace } = state;
  const switchInPlace = useCallback(
    (id: string) => void switchWorkspace(id, false),
    [switchWorkspace],
  );
  useWorkspaceIdQuery({
    activeWorkspaceId: state.activeWorkspaceId,
    workspaces: state.workspaces ?? undefined,
    switchWorkspace: switchInPlace,
  });
  return null;
}
