import { useQueryClient } from '@tanstack/react-query';
import { useEffect } from 'react';
import { useActiveWorkspace } from '../../workspace/ActiveWorkspaceContext';
import { RoomQueryKeys } from '../roomQueryKeys';

/**
 * A room screen drops the cached landing thread whenever the room it shows changes. The cached
 * one may have become a thread of the user's own meanwhile (its first message sent here or in
 * another window), and the home screen would otherwise offer it again until its own refetch came
 * back. Dropped rather than merely marked stale, so the home screen waits for a fresh answer
 * instead of drawing the old thread first; a screen that shows it now asks again at once.
 */
export function useLandingThreadReset(roomId: string): void {
  const client = useQueryClient();
  const { activeWorkspaceId } = useActiveWorkspace();
  useEffect(() => {
    if (!roomId || !activeWorkspaceId) return;
    void client.resetQueries({ queryKey: RoomQueryKeys.landingThread(activeWorkspaceId) });
  }, [client, roomId, activeWorkspaceId]);
}
