import { useSyncExternalStore } from 'react';
import { isMobile } from '../env/platform';

/** Each class is true when the window is at most this many pixels wide. */
export const SCREEN_SIZE_BREAKPOINTS = {
  sm: 640,
  md: 768,
  lg: 1024,
  xl: 1280,
  xxl: 1536,
} as const;

export type ScreenSizeClass = keyof typeof SCREEN_SIZE_BREAKPOINTS;

export type ScreenSizeClasses = Readonly<Record<ScreenSizeClass, boolean> & { touch: boolean }>;

type MatchMedia = (
  query: string,
) => Pick<MediaQueryList, 'matches'> &
  Partial<Pick<MediaQueryList, 'addEventListener' | 'removeEventListener'>>;

const CLASSES = Object.keys(SCREEN_SIZE_BREAKPOINTS) as ScreenSizeClass[];
const COARSE_POINTER = '(pointer: coarse)';
const queryOf = (name: ScreenSizeClass) => `(max-width: ${SCREEN_SIZE_BREAKPOINTS[name]}px)`;

/**
 * The screen-size classes over the window's media queries. The snapshot object changes only
 * when a class flips, so subscribers redraw on a crossing, not on every resize.
 */
export function createScreenSizeStore(
  matchMedia: MatchMedia | undefined = globalThis.matchMedia?.bind(globalThis),
  mobile: () => boolean = () => isMobile(),
) {
  const read = (): ScreenSizeClasses => {
    const out = { touch: mobile() || matchMedia?.(COARSE_POINTER).matches === true } as Record<
      ScreenSizeClass | 'touch',
      boolean
    >;
    for (const name of CLASSES) out[name] = matchMedia?.(queryOf(name)).matches === true;
    return out;
  };
  let snapshot = read();
  const listeners = new Set<() => void>();

  const refresh = () => {
    const next = read();
    const changed = (Object.keys(next) as (keyof ScreenSizeClasses)[]).some(
      (key) => next[key] !== snapshot[key],
    );
    if (!changed) return;
    snapshot = next;
    for (const listener of [...listeners]) listener();
  };

  let detach: (() => void) | undefined;
  const attach = () => {
    if (!matchMedia) return () => {};
    const lists = [...CLASSES.map(queryOf), COARSE_POINTER].map((q) => matchMedia(q));
    for (const list of lists) list.addEventListener?.('change', refresh);
    return () => {
      for (const list of lists) list.removeEventListener?.('change', refresh);
    };
  };

  return {
    get: (): ScreenSizeClasses => snapshot,
    /** Re-reads the media queries (the window size may have changed while no one listened). */
    refresh,
    subscribe(listener: () => void): () => void {
      if (listeners.size === 0) {
        detach = attach();
        refresh();
      }
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
        if (listeners.size === 0) {
          detach?.();
          detach = undefined;
        }
      };
    },
  };
}

export type ScreenSizeStore = ReturnType<typeof createScreenSizeStore>;

let windowStore: ScreenSizeStore | undefined;

/** The window's screen-size store, created on first use. */
export function getScreenSizeStore(): ScreenSizeStore {
  windowStore ??= createScreenSizeStore();
  return windowStore;
}

export function useScreenSize(store: ScreenSizeStore = getScreenSizeStore()): ScreenSizeClasses {
  return useSyncExternalStore(store.subscribe, store.get, store.get);
}

/** The small layout (bottom bar, drawer) applies at 640 pixels and below. */
export function useIsSmallScreen(store?: ScreenSizeStore): boolean {
  return useScreenSize(store).sm;
}
