import type { ReactNode } from 'react';
// Starts following focus from the first screen, so overlays know where to give it back.
import './focusReturn';
import { Toaster } from './Toaster';

/**
 * The host of everything drawn above the screens: the window's notices (the toast area) sit over
 * every screen, signed in or not. Dialogs, menus, popovers and tooltips render into the document
 * body on their own layers (tokens: --layer-*). Tooltips share one hover delay per
 * `TooltipProvider`, which the signed-in frame mounts, so the first screen's code stays small.
 */
export function OverlayHost({ children }: { children: ReactNode }) {
  return (
    <>
      {children}
      <Toaster />
    </>
  );
}
