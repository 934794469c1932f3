import { useCallback, useSyncExternalStore, type ReactNode } from 'react';
import { I18nextProvider } from 'react-i18next';
import { i18n } from './i18nInstance';
import {
  getLanguageState,
  setLanguage as applyLanguage,
  subscribeToLanguageState,
  type LanguageState,
} from './languageController';
import type { LanguagePreference } from './languages';

/** The interface language and translation engine for everything below it. */
export function LanguageProvider({ children }: { children: ReactNode }) {
  return <I18nextProvider i18n={i18n}>{children}</I18nextProvider>;
}

export interface UseLanguage extends LanguageState {
  setLanguage: (preference: LanguagePreference) => Promise<void>;
}

export function useLanguage(): UseLanguage {
  const state = useSyncExternalStore(subscribeToLanguageState, getLanguageState, getLanguageState);
  const setLanguage = useCallback(
    (preference: LanguagePreference) => applyLanguage(preference),
    [],
  );
  return { ...state, setLanguage };
}
