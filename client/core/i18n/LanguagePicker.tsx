import type { ChangeEvent } from 'react';
import { Select } from '../ui/Field';
import { useLanguage } from './LanguageProvider';
import {
  FOLLOW_DEVICE,
  isSupportedLanguage,
  LANGUAGE_NATIVE_NAMES,
  supportedLanguages,
  type LanguagePreference,
} from './languages';
import { useTranslation } from './useTranslation';

/**
 * The interface language: following the device, or one of the shipped languages, each listed in
 * its own name so a reader finds theirs whatever language is showing. Applies at once.
 */
export function LanguagePicker() {
  const { t } = useTranslation('settings');
  const { preference, setLanguage } = useLanguage();
  const choose = (event: ChangeEvent<HTMLSelectElement>) => {
    const value = event.target.value;
    const next: LanguagePreference = isSupportedLanguage(value) ? value : FOLLOW_DEVICE;
    setLanguage(next).catch((error: unknown) => {
      console.error('[i18n]', 'Could not change the language:', error);
    });
  };
  return (
    <Select
      data-testid="language-picker"
      aria-label={t('language.title', 'Language')}
      value={preference}
      onChange={choose}
    >
      <option value={FOLLOW_DEVICE}>{t('language.followDevice', 'Same as device')}</option>
      {supportedLanguages.map((language) => (
        <option key={language} value={language} lang={language}>
          {LANGUAGE_NATIVE_NAMES[language]}
        </option>
      ))}
    </Select>
  );
}
