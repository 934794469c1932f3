import { useEffect } from 'react';
import { RouterProvider, type DataRouter } from 'react-router';
import { registerNavigationWithErrorReporting } from '../errors/initErrorReporting';
import { connectQueryCacheToNetworkState } from '../query/queryCache';
import { enableFreezingOfHiddenScreens } from './freezeHiddenScreens';
import { hideSplashScreen } from './splashScreen';
import { useStartupReady } from './useStartupReady';

/** Draws nothing (the page's background only) until storage and fonts are ready, then the router. */
export function RootView({ router }: { router: DataRouter }) {
  const ready = useStartupReady();
  useEffect(() => {
    if (!ready) return;
    hideSplashScreen();
    enableFreezingOfHiddenScreens();
    connectQueryCacheToNetworkState();
    return registerNavigationWithErrorReporting(router);
  }, [ready, router]);
  return ready ? <RouterProvider router={router} /> : null;
}
