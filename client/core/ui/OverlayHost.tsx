import type { ReactNode } from 'react';
import { Toaster } from './Toaster';
import { TooltipProvider } from './Tooltip';

/**
 * The host of everything drawn above the screens: tooltips share one hover delay below it, and the
 * window's notices (the toast area) sit over every screen, signed in or not. Dialogs, menus and
 * popovers render into the document body on their own layers (tokens: --layer-*).
 */
export function OverlayHost({ children }: { children: ReactNode }) {
  return (
    <TooltipProvider>
      {children}
      <Toaster />
    </TooltipProvider>
  );
}
