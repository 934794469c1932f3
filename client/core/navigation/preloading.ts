import { SCREEN_LOADERS, ROUTE_TREE } from './appRoutes';
import type { ScreenLoader } from './routeObjects';
import { childPathsOf, matchKnownPath } from './routeMatcher';
import { listScreenRoutes } from './routeTree';

/** Screens load in chunks on first use; preloading fetches the likely ones ahead. */
export const SHOULD_PRELOAD_ROUTE_BUNDLES = true;

/** Idle work still runs at the latest after this long. */
export const PRELOAD_IDLE_TIMEOUT_MS = 1500;

/** The screens most sessions open first. */
export const HOT_ROUTE_PATHS: readonly string[] = [
  '/r',
  '/r/[roomId]',
  '/d',
  '/d/[roomId]',
  '/b',
  '/b/[bookmarkId]/r/[roomId]',
  '/n',
  '/n/[notificationId]/r/[roomId]',
  '/n/replies',
];

export interface KnownRoute {
  /** Router pattern, "/r/:roomId". */
  url: string;
  /** Chunk files: the screen first, then its layouts innermost first. */
  files: readonly string[];
}

export type RunWhenIdle = (work: () => void) => void;

/** The browser's idle callback with a deadline, or a short timer where there is none. */
export const runWhenIdle: RunWhenIdle = (work) => {
  if (typeof requestIdleCallback === 'function') {
    requestIdleCallback(() => work(), { timeout: PRELOAD_IDLE_TIMEOUT_MS });
  } else {
    setTimeout(work, 200);
  }
};

/**
 * Preloading over a set of known routes. Each chunk loads at most once per window; a failed load
 * is forgotten so that a later preload (or the real navigation) tries again.
 */
export function createRoutePreloader(
  routes: readonly KnownRoute[],
  loaders: Readonly<Record<string, ScreenLoader>>,
  whenIdle: RunWhenIdle = runWhenIdle,
) {
  const started = new Map<string, Promise<unknown>>();
  const knownPaths = routes.map((route) => route.url);
  const byUrl = new Map(routes.map((route) => [route.url, route]));

  const loadFile = (file: string): Promise<unknown> => {
    const running = started.get(file);
    if (running) return running;
    const loader = loaders[file];
    if (!loader) return Promise.resolve();
    const load = Promise.resolve()
      .then(loader)
      .catch((error: unknown) => {
        started.delete(file);
        console.warn('[Navigation]', `Preloading ${file} failed:`, error);
      });
    started.set(file, load);
    return load;
  };

  const loadRoute = (url: string) =>
    Promise.all((byUrl.get(url)?.files ?? []).map(loadFile)).then(() => undefined);

  const preloadRouteBundle = (path: string): Promise<void> => {
    if (!SHOULD_PRELOAD_ROUTE_BUNDLES) return Promise.resolve();
    const url = matchKnownPath(path, knownPaths);
    return url === undefined ? Promise.resolve() : loadRoute(url);
  };

  let hotScheduled = false;
  return {
    preloadRouteBundle,
    /** The hot screens at the first idle moment (once per window). */
    schedulePreloadHotRouteBundles(): void {
      if (hotScheduled || !SHOULD_PRELOAD_ROUTE_BUNDLES) return;
      hotScheduled = true;
      whenIdle(() => HOT_ROUTE_PATHS.forEach((path) => void preloadRouteBundle(path)));
    },
    /** The screens below a section that was just entered, at the next idle moment. */
    schedulePreloadChildRouteBundles(sectionPath: string): void {
      if (!SHOULD_PRELOAD_ROUTE_BUNDLES) return;
      whenIdle(() => childPathsOf(sectionPath, knownPaths).forEach((url) => void loadRoute(url)));
    },
    isStarted: (file: string) => started.has(file),
  };
}

const appRoutes: KnownRoute[] = listScreenRoutes(ROUTE_TREE)
  .filter((route) => route.kind === 'screen')
  .map((route) => ({ url: route.url, files: [route.file, ...route.layouts] }));

const appPreloader = createRoutePreloader(appRoutes, SCREEN_LOADERS);

export const preloadRouteBundle = appPreloader.preloadRouteBundle;
export const schedulePreloadHotRouteBundles = appPreloader.schedulePreloadHotRouteBundles;
export const schedulePreloadChildRouteBundles = appPreloader.schedulePreloadChildRouteBundles;

/** Loads and warms the Markdown parser; supplied by the rendering feature. */
export type MarkdownWarmup = () => Promise<unknown>;

let markdownWarmup: MarkdownWarmup | undefined;
let markdownState: 'idle' | 'requested' | 'running' | 'done' = 'idle';

function runMarkdownWarmup(): void {
  const warmup = markdownWarmup;
  if (!warmup || markdownState === 'running' || markdownState === 'done') return;
  markdownState = 'running';
  void Promise.resolve()
    .then(warmup)
    .then(
      () => {
        markdownState = 'done';
      },
      (error: unknown) => {
        // A later schedule may try again.
        markdownState = 'idle';
        console.warn('[Navigation]', 'Markdown parser warm-up failed:', error);
      },
    );
}

/**
 * The slot the Markdown renderer fills with its loader: it should load the parser and parse an
 * empty text with math on and underline off. Filled after a schedule, it runs at the next idle.
 */
export function registerMarkdownParserWarmup(warmup: MarkdownWarmup): void {
  markdownWarmup = warmup;
  if (markdownState === 'requested') runWhenIdle(runMarkdownWarmup);
}

export function schedulePreloadMarkdownParser(): void {
  if (markdownState === 'running' || markdownState === 'done') return;
  if (!markdownWarmup) {
    markdownState = 'requested';
    return;
  }
  runWhenIdle(runMarkdownWarmup);
}
