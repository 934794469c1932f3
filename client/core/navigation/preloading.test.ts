import { describe, expect, it, vi } from 'vitest';
import { ROUTE_TREE } from './appRoutes';
import { createRoutePreloader, HOT_ROUTE_PATHS, type KnownRoute } from './preloading';
import { childPathsOf, matchKnownPath } from './routeMatcher';
import { listScreenRoutes } from './routeTree';

const APP_PATHS = listScreenRoutes(ROUTE_TREE)
  .filter((route) => route.kind === 'screen')
  .map((route) => route.url);

describe('matchKnownPath over the screen tree', () => {
  it.each([
    ['/', '/'],
    ['/r', '/r'],
    ['/r/abc?messageId=1#x', '/r/:roomId'],
    ['/r/[roomId]', '/r/:roomId'],
    ['/n/replies', '/n/replies'],
    ['/n/replies/r/abc', '/n/replies/r/:roomId'],
    ['/n/n1/r/abc', '/n/:notificationId/r/:roomId'],
    ['/n/[notificationId]/r/[roomId]', '/n/:notificationId/r/:roomId'],
    ['/settings/account', '/settings/account'],
    ['/live/x', '/live/:roomId'],
    // Deeper than any known path: the longest prefix that fits still serves it.
    ['/r/abc/extra', '/r/:roomId'],
    ['/unknown/path', '/'],
  ])('%s is served by %s', (path, expected) => {
    expect(matchKnownPath(path, APP_PATHS)).toBe(expected);
  });

  it('prefers literal segments over parameters at equal length', () => {
    expect(matchKnownPath('/a/b', ['/a/:x', '/:y/b', '/a/b'])).toBe('/a/b');
    expect(matchKnownPath('/a/b', ['/:x/:y', '/a/:x'])).toBe('/a/:x');
    expect(matchKnownPath('/x', ['/a'])).toBeUndefined();
  });

  it('every hot path names a real screen', () => {
    for (const path of HOT_ROUTE_PATHS) {
      expect(matchKnownPath(path, APP_PATHS)?.replace(/:(\w+)/g, '[$1]')).toBe(path);
    }
  });

  it('lists the child paths of a section', () => {
    expect(childPathsOf('/n', APP_PATHS).sort()).toEqual([
      '/n/:notificationId/r/:roomId',
      '/n/replies',
      '/n/replies/r/:roomId',
    ]);
    expect(childPathsOf('/r', APP_PATHS)).toEqual(['/r/:roomId']);
  });
});

describe('route preloader', () => {
  const routes: KnownRoute[] = [
    { url: '/r', files: ['r/index', 'r/_layout', 'tabs/_layout'] },
    { url: '/r/:roomId', files: ['r/[roomId]', 'r/_layout', 'tabs/_layout'] },
  ];

  it('loads each chunk once, forgets failures, and defers scheduled work to idle time', async () => {
    let failRoom = true;
    const calls: string[] = [];
    const loader = (file: string) => async () => {
      calls.push(file);
      if (file === 'r/[roomId]' && failRoom) throw new Error('offline');
      return { default: () => null };
    };
    const loaders = Object.fromEntries(
      ['r/index', 'r/[roomId]', 'r/_layout', 'tabs/_layout'].map((f) => [f, loader(f)]),
    );
    const idle: (() => void)[] = [];
    const preloader = createRoutePreloader(routes, loaders, (work) => idle.push(work));
    vi.spyOn(console, 'warn').mockImplementation(() => {});

    await preloader.preloadRouteBundle('/r/abc');
    await preloader.preloadRouteBundle('/r/def');
    expect(calls.sort()).toEqual(['r/[roomId]', 'r/[roomId]', 'r/_layout', 'tabs/_layout']);
    expect(preloader.isStarted('r/[roomId]')).toBe(false);

    calls.length = 0;
    failRoom = false;
    preloader.schedulePreloadChildRouteBundles('/r');
    expect(calls).toEqual([]);
    idle.shift()!();
    await vi.waitFor(() => expect(calls).toEqual(['r/[roomId]']));
    await preloader.preloadRouteBundle('/r/ghi');
    expect(calls).toEqual(['r/[roomId]']);
  });

  it('schedules the hot paths once per window', () => {
    const idle: (() => void)[] = [];
    const preloader = createRoutePreloader(routes, {}, (work) => idle.push(work));
    preloader.schedulePreloadHotRouteBundles();
    preloader.schedulePreloadHotRouteBundles();
    expect(idle).toHaveLength(1);
  });
});
