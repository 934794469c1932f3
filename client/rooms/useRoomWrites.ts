import { useQueryClient } from '@tanstack/react-query';
import { useMemo } from 'react';
import { useNavigate } from 'react-router';
import { UserStore } from '../core/stores';
import { activeWorkspaceIdSource } from '../workspace/activeWorkspaceIdSource';
import { exitMarkers } from './exitMarkers';
import { getOpenRoomIdFromPath } from './roomRoutes';
import { createRoomWrites, type RoomWrites } from './roomWrites';

/** The room writes bound to this window: its cache, router, user and active workspace. */
export function useRoomWrites(): RoomWrites {
  const client = useQueryClient();
  const navigate = useNavigate();
  return useMemo(
    () =>
      createRoomWrites({
        client,
        navigate: (to) => void navigate(to),
        activeWorkspaceId: () => activeWorkspaceIdSource.get(),
        currentUserId: () => UserStore.get()?.id,
        exitMarkers,
        // Read when a write finishes, not when it starts: the user may have moved on meanwhile.
        // The window's router keeps its place in the address bar.
        openRoomId: () => getOpenRoomIdFromPath(globalThis.location?.pathname ?? ''),
      }),
    [client, navigate],
  );
}
