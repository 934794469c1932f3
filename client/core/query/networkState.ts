/** The system's view of the network, as the host reports it. */
export interface NetworkState {
  isConnected: boolean;
  /** null while the host has not determined it. */
  isInternetReachable: boolean | null;
}

export interface NetworkStateSource {
  current(): NetworkState;
  subscribe(listener: (state: NetworkState) => void): () => void;
}

/** Online needs a connection and an internet that is not known to be unreachable. */
export function isNetworkOnline(state: NetworkState): boolean {
  return state.isConnected && state.isInternetReachable !== false;
}

interface BrowserScope {
  navigator?: { onLine?: boolean };
  addEventListener?: EventTarget['addEventListener'];
  removeEventListener?: EventTarget['removeEventListener'];
}

/** The web view's own connectivity signal ("online"/"offline" events). */
export function browserNetworkState(
  scope: BrowserScope = globalThis as BrowserScope,
): NetworkStateSource {
  const current = (): NetworkState => {
    const onLine = scope.navigator?.onLine ?? true;
    return { isConnected: onLine, isInternetReachable: onLine ? null : false };
  };
  return {
    current,
    subscribe(listener) {
      const onChange = () => listener(current());
      scope.addEventListener?.('online', onChange);
      scope.addEventListener?.('offline', onChange);
      return () => {
        scope.removeEventListener?.('online', onChange);
        scope.removeEventListener?.('offline', onChange);
      };
    },
  };
}
