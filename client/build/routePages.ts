import {
  buildRouteTree,
  listScreenRoutes,
  pageKeysOf,
  type ScreenRoute,
} from '../core/navigation/routeTree.ts';

export interface RoutePage {
  /** Asset key of the page, relative to the build output, e.g. "(tabs)/r/[roomId].html". */
  key: string;
  screen: ScreenRoute;
}

/** The page the shell serves for a path it has no page for; written as the plain entry. */
export const ENTRY_PAGE_KEY = 'index.html';

/**
 * Every route page of the screen tree under every key it is stored at. The landing screen's
 * group-less key is the entry page itself, so it appears here only under its group prefix.
 */
export function listRoutePages(appFiles: readonly string[]): RoutePage[] {
  const pages: RoutePage[] = [];
  for (const screen of listScreenRoutes(buildRouteTree(appFiles))) {
    for (const key of pageKeysOf(screen.file)) {
      if (key !== ENTRY_PAGE_KEY) pages.push({ key, screen });
    }
  }
  return pages;
}

/** Every page key the build writes: the route pages plus the entry page. */
export function listPageKeys(appFiles: readonly string[]): string[] {
  return [ENTRY_PAGE_KEY, ...listRoutePages(appFiles).map((p) => p.key)].sort();
}
