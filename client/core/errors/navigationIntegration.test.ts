import { describe, expect, it, vi } from 'vitest';
import type { NavigableRouter } from './navigationIntegration';

const names = vi.hoisted(() => [] as string[]);
vi.mock('./sentry', () => ({
  withSdk: (run: (sdk: { startNavigation: (name: string) => void }) => void) =>
    run({ startNavigation: (name) => names.push(name) }),
}));

const { navigationIntegration } = await import('./navigationIntegration');

type State = NavigableRouter['state'];

function fakeRouter() {
  let listener: ((state: State) => void) | undefined;
  const at = (pathname: string, search = '', ...paths: string[]): State => ({
    location: { pathname, search },
    matches: paths.map((path) => ({ route: { path } })),
  });
  return {
    router: {
      state: at('/'),
      subscribe(next: (state: State) => void) {
        listener = next;
        return () => (listener = undefined);
      },
    },
    go: (pathname: string, search = '', ...paths: string[]) =>
      listener?.(at(pathname, search, ...paths)),
    isSubscribed: () => listener !== undefined,
  };
}

describe('navigationIntegration', () => {
  it('names navigations by route pattern and skips steps that stay on the same location', () => {
    const { router, go, isSubscribed } = fakeRouter();
    const stop = navigationIntegration.register(router);
    go('/r/42', '', '', 'r/:roomId');
    go('/r/42', '');
    go('/r/42', '?tab=files', '', 'r/:roomId');
    go('/settings', '');
    expect(names).toEqual(['/r/:roomId', '/r/:roomId', '/settings']);
    stop();
    expect(isSubscribed()).toBe(false);
  });
});
