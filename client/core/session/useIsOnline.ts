import { useSyncExternalStore } from 'react';
import { browserNetworkState, isNetworkOnline } from '../query/networkState';

const network = browserNetworkState();

export function useIsOnline(): boolean {
  return useSyncExternalStore(network.subscribe, () => isNetworkOnline(network.current()));
}
