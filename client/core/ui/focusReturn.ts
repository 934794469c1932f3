import { useCallback, useState } from 'react';

// The elements focused most recently, newest last. An overlay opened from another overlay (a
// dialog chosen in a menu) finds its opener gone when it closes; focus then goes back to the
// newest of these that is still on the page, instead of to the document.
const RECENT_LIMIT = 8;
let recent: HTMLElement[] = [];

if (typeof document !== 'undefined') {
  document.addEventListener(
    'focusin',
    (event) => {
      if (!(event.target instanceof HTMLElement)) return;
      const target = event.target;
      recent = [...recent.filter((element) => element !== target), target].slice(-RECENT_LIMIT);
    },
    true,
  );
}

function canTakeFocus(element: HTMLElement): boolean {
  return (
    element.isConnected &&
    (typeof element.checkVisibility !== 'function' || element.checkVisibility()) &&
    !element.closest('[inert], [aria-hidden="true"]') &&
    !(element as HTMLButtonElement).disabled
  );
}

/**
 * For an overlay's close auto-focus event: returns focus to the newest element focused before the
 * overlay opened that can still take it. The list is read when the overlay is first drawn, while
 * focus is still where the user opened it from.
 */
export function useReturnFocus(): (event: Event) => void {
  const [before] = useState(() => [...recent]);
  return useCallback(
    (event: Event) => {
      const target = [...before].reverse().find(canTakeFocus);
      if (!target) return;
      event.preventDefault();
      target.focus({ preventScroll: true });
    },
    [before],
  );
}
