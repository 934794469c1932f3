import { useEffect, useReducer } from 'react';
import type { LazyModule } from './lazyModule';

/**
 * Loads `module` while what the view needs from it is `missing`, and draws the view again once it
 * has loaded. A failed load leaves the fallback in place; the next use tries again.
 */
export function useLoadWhileMissing(module: LazyModule<unknown>, missing: boolean): void {
  const [, loaded] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    if (!missing) return;
    let live = true;
    module.load().then(
      () => live && loaded(),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [module, missing]);
}
