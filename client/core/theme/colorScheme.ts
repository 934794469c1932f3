import type { ColorModePreference } from '../stores/colorModeStore';

export type ColorScheme = 'light' | 'dark';

/** Page background per scheme; the route pages use the same two colours before any script runs. */
export const BODY_BACKGROUND: Readonly<Record<ColorScheme, string>> = {
  light: '#FFFFFF',
  dark: '#191919',
};

export function resolveColorScheme(
  preference: ColorModePreference,
  systemPrefersDark: boolean,
): ColorScheme {
  return preference ?? (systemPrefersDark ? 'dark' : 'light');
}

/** The document's `color-scheme`: a chosen mode pins it, following the system allows both. */
export function documentColorScheme(preference: ColorModePreference): string {
  return preference ?? 'light dark';
}

export function applyColorScheme(
  doc: Document,
  preference: ColorModePreference,
  scheme: ColorScheme,
): void {
  doc.documentElement.style.colorScheme = documentColorScheme(preference);
  if (doc.body) doc.body.style.backgroundColor = BODY_BACKGROUND[scheme];
}
