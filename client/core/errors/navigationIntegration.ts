import { withSdk } from './sentry';

/** What the navigation tracing needs from the router: its state and change notifications. */
export interface NavigableRouter {
  state: {
    location: { pathname: string; search: string };
    matches: readonly { route: { path?: string } }[];
  };
  subscribe(listener: (state: NavigableRouter['state']) => void): () => void;
}

/** "/r/[roomId]"-style names keep ids out of trace names so traces of one screen group together. */
export function routeName(state: NavigableRouter['state']): string {
  const pattern = state.matches
    .map((match) => match.route.path)
    .filter((path): path is string => !!path)
    .join('/')
    .replace(/\/+/g, '/');
  if (!pattern) return state.location.pathname;
  return pattern.startsWith('/') ? pattern : `/${pattern}`;
}

/**
 * The navigation tracing of the root view's router: every change of location starts a trace;
 * a history step that lands on the same location (an empty "back") records nothing.
 */
export const navigationIntegration = {
  register(router: NavigableRouter): () => void {
    let last = router.state.location.pathname + router.state.location.search;
    return router.subscribe((state) => {
      const where = state.location.pathname + state.location.search;
      if (where === last) return;
      last = where;
      const name = routeName(state);
      withSdk((sdk) => sdk.startNavigation(name));
    });
  },
};
