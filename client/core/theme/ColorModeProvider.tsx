import {
  createContext,
  useContext,
  useLayoutEffect,
  useSyncExternalStore,
  type ReactNode,
} from 'react';
import { ColorModeStore } from '../stores/colorModeStore';
import { applyColorScheme, resolveColorScheme, type ColorScheme } from './colorScheme';

const DARK_QUERY = '(prefers-color-scheme: dark)';

function subscribeSystemScheme(listener: () => void): () => void {
  const query = window.matchMedia?.(DARK_QUERY);
  query?.addEventListener('change', listener);
  return () => query?.removeEventListener('change', listener);
}

function systemPrefersDark(): boolean {
  return window.matchMedia?.(DARK_QUERY).matches === true;
}

const ColorSchemeContext = createContext<ColorScheme>('light');

/** Keeps the document's colour scheme and background in step with the preference and the system. */
export function ColorModeProvider({ children }: { children: ReactNode }) {
  const preference = useSyncExternalStore(ColorModeStore.subscribe, ColorModeStore.get);
  const prefersDark = useSyncExternalStore(subscribeSystemScheme, systemPrefersDark);
  const scheme = resolveColorScheme(preference, prefersDark);
  useLayoutEffect(() => applyColorScheme(document, preference, scheme), [preference, scheme]);
  return <ColorSchemeContext.Provider value={scheme}>{children}</ColorSchemeContext.Provider>;
}

/** The scheme the window is drawn in right now. */
export function useColorScheme(): ColorScheme {
  return useContext(ColorSchemeContext);
}

/** Draws what is inside in one scheme whatever the preference: previews and test pages. */
export function FixedColorScheme({
  scheme,
  children,
}: {
  scheme: ColorScheme;
  children: ReactNode;
}) {
  useLayoutEffect(() => applyColorScheme(document, scheme, scheme), [scheme]);
  return <ColorSchemeContext.Provider value={scheme}>{children}</ColorSchemeContext.Provider>;
}
