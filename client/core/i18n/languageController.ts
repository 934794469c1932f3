import { getCurrentServiceUserId } from '../stores/currentUser';
import { LanguageStore } from '../stores/namedStores';
import { i18n } from './i18nInstance';
import { getLanguagePreference, getStoredLanguage, setStoredLanguage } from './languagePreference';
import {
  FALLBACK_LANGUAGE,
  FOLLOW_DEVICE,
  type LanguagePreference,
  type SupportedLanguage,
} from './languages';
import { resolveLanguagePreference } from './resolveLanguage';
import { loadTablesWithFallback } from './translationTables';

const LOG_PREFIX = '[i18n]';

export interface LanguageState {
  /** The language every text is drawn in. */
  language: SupportedLanguage;
  /** What the user chose: a language or following the device. */
  preference: LanguagePreference;
  /** True until the first choice has been resolved and its tables applied. */
  loading: boolean;
}

let state: LanguageState = {
  language: FALLBACK_LANGUAGE,
  preference: FOLLOW_DEVICE,
  loading: true,
};
const listeners = new Set<() => void>();
// Only the newest switch may apply; an older one finishing late must not win.
let generation = 0;
let stopFollowingStore: (() => void) | undefined;

function setState(patch: Partial<LanguageState>): void {
  const next = { ...state, ...patch };
  if (
    next.language === state.language &&
    next.preference === state.preference &&
    next.loading === state.loading
  ) {
    return;
  }
  state = next;
  listeners.forEach((listener) => listener());
}

export function getLanguageState(): LanguageState {
  return state;
}

export function subscribeToLanguageState(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The language dates and texts are currently drawn in. */
export function getCurrentLanguage(): SupportedLanguage {
  return state.language;
}

async function switchTo(language: SupportedLanguage): Promise<void> {
  const mine = ++generation;
  try {
    await loadTablesWithFallback(language);
  } catch (error) {
    // Texts keep their built-in English until a later switch loads the tables.
    console.error(LOG_PREFIX, `Could not load the "${language}" tables:`, error);
  }
  if (mine !== generation) return;
  try {
    await i18n.changeLanguage(language);
  } catch (error) {
    console.error(LOG_PREFIX, 'Could not switch language:', error);
  }
  if (mine !== generation) return;
  if (typeof document !== 'undefined') document.documentElement.lang = language;
  setState({ language, loading: false });
}

/** Applies what the current user has stored, recording "follow-device" when nothing is. */
function applyStoredPreference(): Promise<void> {
  if (getStoredLanguage() === undefined && getCurrentServiceUserId() !== undefined) {
    setStoredLanguage(FOLLOW_DEVICE);
  }
  const preference = getLanguagePreference();
  setState({ preference });
  const language = resolveLanguagePreference(getStoredLanguage());
  if (language === state.language && !state.loading) return Promise.resolve();
  return switchTo(language);
}

/**
 * Start-up: choose the language and load its tables without holding up drawing, then follow the
 * stored preference (it changes when another user signs in to this window).
 */
export function startLanguage(): Promise<void> {
  stopFollowingStore ??= LanguageStore.subscribe(() => void applyStoredPreference());
  return applyStoredPreference();
}

/** The preferences screen's choice: stored for the user and applied to every text at once. */
export function setLanguage(preference: LanguagePreference): Promise<void> {
  setStoredLanguage(preference);
  setState({ preference });
  return switchTo(resolveLanguagePreference(preference));
}

/** Tests only: forget the choice and stop following the store. */
export function resetLanguageStateForTests(): void {
  stopFollowingStore?.();
  stopFollowingStore = undefined;
  generation++;
  state = { language: FALLBACK_LANGUAGE, preference: FOLLOW_DEVICE, loading: true };
}
