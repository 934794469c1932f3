import type { RouteObject } from 'react-router';
import { RouteErrorView } from './RouteErrorView';
import { toRouteObjects, type ScreenLoader, type ScreenModule } from './routeObjects';
import { buildRouteTree } from './routeTree';

const APP_PREFIX = '../../app/';

// Each file of the screen tree becomes its own chunk, loaded when its route is first shown.
const modules = import.meta.glob<ScreenModule>(['../../app/**/*.tsx', '!../../app/**/*.test.tsx']);

/** The chunk loader of every screen tree file, keyed by its path under `client/app`. */
export const SCREEN_LOADERS: Readonly<Record<string, ScreenLoader>> = Object.fromEntries(
  Object.entries(modules).map(([key, load]) => [key.slice(APP_PREFIX.length), load]),
);

export const ROUTE_TREE = buildRouteTree(Object.keys(SCREEN_LOADERS));

/** Router route objects for the whole screen tree, with the root error view on top. */
export function createAppRoutes(): RouteObject[] {
  const routes = toRouteObjects(ROUTE_TREE, SCREEN_LOADERS);
  return routes.map((route) => ({
    ...route,
    ErrorBoundary: RouteErrorView,
    HydrateFallback: NothingYet,
  }));
}

function NothingYet() {
  return null;
}
