import type { QueryClient } from '@tanstack/react-query';
import { isFetchError } from '../core/api';
import type { Toast } from '../core/ui/toastStore';
import type { ExitMarkers } from './exitMarkers';
import { RoomQueryKeys } from './roomQueryKeys';
import { getListRouteForPath } from './roomRoutes';
import type { Translate } from './translate';

/** Whether a meta read failed because the room is gone or closed to the user. */
export function isRoomAccessLost(error: unknown): boolean {
  return isFetchError(error) && (error.statusCode === 403 || error.statusCode === 404);
}

export interface RoomAccessEnvironment {
  client: QueryClient;
  exitMarkers: ExitMarkers;
  /** Clears the room's unread notifications (the unread summary follows). */
  markRoomNotificationsRead: (roomId: string) => unknown;
  showToast: (toast: Omit<Toast, 'id'>) => unknown;
  navigate: (path: string) => void;
  /** The path of the screen now showing, to pick the list the user came from. */
  currentPath: () => string;
  t: Translate;
}

export interface RoomAccessGuard {
  /**
   * Call with every failure of a room's meta read. On 403 or 404 it forgets the room, clears its
   * notifications and, unless the user just deleted or left it, says so and leads back to the
   * list. Acts once per room id; returns whether it acted.
   */
  handleMetaError(roomId: string, error: unknown): boolean;
}

export function createRoomAccessGuard(env: RoomAccessEnvironment): RoomAccessGuard {
  const handled = new Set<string>();
  return {
    handleMetaError(roomId, error) {
      if (!roomId || !isRoomAccessLost(error) || handled.has(roomId)) return false;
      handled.add(roomId);
      env.client.removeQueries({ queryKey: RoomQueryKeys.room(roomId) });
      void Promise.resolve()
        .then(() => env.markRoomNotificationsRead(roomId))
        .catch(() => undefined);
      // After the user's own delete or leave, their action already moved them on.
      if (env.exitMarkers.has(roomId)) return true;
      env.showToast({
        type: 'error',
        title: env.t('chats:accessDenied.title'),
        message: env.t('chats:accessDenied.message'),
      });
      env.navigate(getListRouteForPath(env.currentPath()));
      return true;
    },
  };
}
