import { useTranslation as useI18nextTranslation } from 'react-i18next';
import { i18n } from './i18nInstance';
import type { Namespace } from './languages';

/**
 * Texts of one namespace ("translation" by default), redrawn when the language changes. Bound to
 * the window's engine so it works even where no provider is above (tests, the root error view).
 */
export function useTranslation(namespace?: Namespace) {
  return useI18nextTranslation(namespace, { i18n });
}
