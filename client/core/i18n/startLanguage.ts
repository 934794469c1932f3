import { startLanguage as startLanguageChoice } from './languageController';

/**
 * Chooses the interface language and starts loading its translation tables; drawing never waits
 * for it (texts show their English until the tables arrive).
 */
export function startLanguage(): void {
  void startLanguageChoice();
}
