import { useLayoutEffect, type ReactNode } from 'react';
import { useColorScheme } from './ColorModeProvider';

/**
 * Switches the design tokens (core/ui/tokens.css) to the resolved colour scheme by marking the
 * document, so every stylesheet follows the user's choice or, without one, the system.
 */
export function ThemeProvider({ children }: { children: ReactNode }) {
  const scheme = useColorScheme();
  useLayoutEffect(() => {
    document.documentElement.dataset.theme = scheme;
  }, [scheme]);
  return children;
}
