import type { ReactNode } from 'react';

// Application-wide services whose features arrive later. Each already sits at its place in the
// provider order so that adding the feature does not move anything else.

/** Interface language and translation tables. */
export { LanguageProvider } from '../i18n/LanguageProvider';

/** Navigation theme, then application theme (colours, type, spacing) for the resolved scheme. */
export function ThemeProvider({ children }: { children: ReactNode }) {
  return children;
}

/**
 * Feature flags of the signed-in user. `useFeatureFlags` follows the stores directly, so there is
 * nothing to hold here; the slot keeps the flags' place in the provider order.
 */
export function FeatureFlagsProvider({ children }: { children: ReactNode }) {
  return children;
}

/** Host for pop-ups and overlays, the gesture root and the in-process event bus. */
export function OverlayHost({ children }: { children: ReactNode }) {
  return children;
}
