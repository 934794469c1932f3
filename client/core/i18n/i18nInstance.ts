import i18next, { type i18n as I18n } from 'i18next';
import { initReactI18next } from 'react-i18next';
import { DEFAULT_NAMESPACE, FALLBACK_LANGUAGE, namespaces, supportedLanguages } from './languages';

/**
 * The window's translation engine. It starts with no tables: lookups carry their English text
 * until the tables arrive, so nothing waits for them.
 */
export const i18n: I18n = i18next.createInstance();

void i18n.use(initReactI18next).init({
  lng: FALLBACK_LANGUAGE,
  fallbackLng: FALLBACK_LANGUAGE,
  supportedLngs: [...supportedLanguages],
  // "zh-CN" must not be reduced to a "zh" that has no tables.
  load: 'currentOnly',
  ns: [...namespaces],
  defaultNS: DEFAULT_NAMESPACE,
  fallbackNS: false,
  resources: {},
  partialBundledLanguages: true,
  initAsync: false,
  returnNull: false,
  // Texts are drawn as plain text, never as markup, so escaping would only show entities.
  interpolation: { escapeValue: false },
  react: { useSuspense: false },
});
