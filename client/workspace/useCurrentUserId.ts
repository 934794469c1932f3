import { useSyncExternalStore } from 'react';
import { UserStore } from '../core/stores';

/** The signed-in service user's id (the one member rows carry). */
export function useCurrentUserId(): string | undefined {
  return useSyncExternalStore(UserStore.subscribe, UserStore.get)?.id;
}
