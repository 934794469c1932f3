import { useEffect, useState } from 'react';
import { migrateLegacyStorageOnce } from '../stores/migrateLegacyStorageOnce';
import { loadAppFonts } from './fonts';

interface StartupState {
  storageMigrated: boolean;
  fontsLoaded: boolean;
  fontError: unknown;
}

/**
 * True once storage is migrated and the fonts are usable. A font failure is rethrown during
 * rendering so it reaches the root error boundary instead of leaving a blank window.
 */
export function useStartupReady(loadFonts: () => Promise<void> = loadAppFonts): boolean {
  const [state, setState] = useState<StartupState>({
    storageMigrated: false,
    fontsLoaded: false,
    fontError: null,
  });
  useEffect(() => {
    let live = true;
    const update = (patch: Partial<StartupState>) => {
      if (live) setState((s) => ({ ...s, ...patch }));
    };
    migrateLegacyStorageOnce().then(() => update({ storageMigrated: true }));
    loadFonts().then(
      () => update({ fontsLoaded: true }),
      (fontError: unknown) => update({ fontError: fontError ?? new Error('Font loading failed') }),
    );
    return () => {
      live = false;
    };
  }, [loadFonts]);
  if (state.fontError) throw state.fontError;
  return state.storageMigrated && state.fontsLoaded;
}
