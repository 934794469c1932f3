import { useContext, useEffect, useState, useSyncExternalStore, type ReactNode } from 'react';
import {
  activeWorkspaceIdSource,
  type ActiveWorkspaceIdSource,
} from '../../workspace/activeWorkspaceIdSource';
import type { ERealtimeConnectionStatus } from './connectionStatus';
import { RealtimeConnectionIndicator } from './RealtimeConnectionIndicator';
import { RealtimeGatewayContext } from './realtimeContext';
import { RealtimeGateway } from './RealtimeGateway';

export type RealtimeGatewayFactory = (workspaceId: string | null) => RealtimeGateway;

const createBrowserGateway: RealtimeGatewayFactory = (workspaceId) =>
  new RealtimeGateway({ workspaceId });

/**
 * Owns the signed-in window's gateway: connects once a workspace is known, follows workspace
 * changes, and disconnects for good when the signed-in area goes away.
 */
export function RealtimeProvider({
  children,
  workspaceIdSource = activeWorkspaceIdSource,
  createGateway = createBrowserGateway,
}: {
  children: ReactNode;
  workspaceIdSource?: ActiveWorkspaceIdSource;
  createGateway?: RealtimeGatewayFactory;
}) {
  // The constructor has no side effects, so a discarded first render leaves nothing behind.
  const [gateway] = useState(() => createGateway(workspaceIdSource.get()));

  useEffect(() => {
    gateway.start();
    // The id may have moved between render and this effect.
    gateway.setWorkspaceId(workspaceIdSource.get());
    const unsubscribe = workspaceIdSource.subscribe((id) => gateway.setWorkspaceId(id));
    return () => {
      unsubscribe();
      gateway.destroy();
    };
  }, [gateway, workspaceIdSource]);

  return (
    <RealtimeGatewayContext.Provider value={gateway}>
      {children}
      <RealtimeConnectionIndicator />
    </RealtimeGatewayContext.Provider>
  );
}

/** The window's gateway; only inside the signed-in area. */
export function useRealtimeGateway(): RealtimeGateway {
  const gateway = useContext(RealtimeGatewayContext);
  if (!gateway) throw new Error('useRealtimeGateway is only available inside RealtimeProvider');
  return gateway;
}

export function useRealtimeConnectionStatus(): ERealtimeConnectionStatus {
  const gateway = useRealtimeGateway();
  return useSyncExternalStore(
    (listener) => gateway.subscribeState(listener),
    () => gateway.connectionStatus,
  );
}
