export { getDateLocale } from './dateLocale';
export {
  formatDate,
  formatEditedAt,
  formatTimestamp,
  formatTimestampToDateAndTime,
  formatTimestampToDateLabel,
  formatTimestampToRelative,
  formatTimestampToRunDetailDateTime,
  formatTimestampToShortDateAndTime,
  formatTimestampToTime,
  generateTimestamp,
  isSameDay,
  type Timestamp,
} from './dateFormatting';
export { defaultDatetimeCopy } from './datetimeCopy';
export { i18n } from './i18nInstance';
export {
  getCurrentLanguage,
  getLanguageState,
  setLanguage,
  subscribeToLanguageState,
  type LanguageState,
} from './languageController';
export { getLanguagePreference, getStoredLanguage, setStoredLanguage } from './languagePreference';
export {
  DEFAULT_NAMESPACE,
  FALLBACK_LANGUAGE,
  FOLLOW_DEVICE,
  LANGUAGE_NATIVE_NAMES,
  isSupportedLanguage,
  namespaces,
  supportedLanguages,
  type LanguagePreference,
  type Namespace,
  type SupportedLanguage,
} from './languages';
export { LanguagePicker } from './LanguagePicker';
export { LanguageProvider, useLanguage, type UseLanguage } from './LanguageProvider';
export { useTranslation } from './useTranslation';
export {
  languageFromLocaleTag,
  resolveDeviceLocale,
  resolveLanguagePreference,
} from './resolveLanguage';
