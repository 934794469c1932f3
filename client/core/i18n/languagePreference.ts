import { getUserItem } from '../stores/directAccess';
import { LanguageStore } from '../stores/namedStores';
import { LANGUAGE_KEY } from '../stores/storeKeys';
import { FOLLOW_DEVICE, isSupportedLanguage, type LanguagePreference } from './languages';

/** The stored preference as written, or undefined when the current user has none yet. */
export function getStoredLanguage(): unknown {
  return getUserItem(LANGUAGE_KEY);
}

/** The stored preference as the picker shows it: an unknown code reads as following the device. */
export function getLanguagePreference(): LanguagePreference {
  const stored = LanguageStore.get();
  return isSupportedLanguage(stored) ? stored : FOLLOW_DEVICE;
}

/** Ignored without a signed-in user: the preference belongs to a service user. */
export function setStoredLanguage(value: LanguagePreference): void {
  LanguageStore.set(value);
}

export function subscribeToStoredLanguage(listener: () => void): () => void {
  return LanguageStore.subscribe(listener);
}
