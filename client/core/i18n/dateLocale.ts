import type { Locale } from 'date-fns';
import { de } from 'date-fns/locale/de';
import { enUS } from 'date-fns/locale/en-US';
import { es } from 'date-fns/locale/es';
import { fr } from 'date-fns/locale/fr';
import { ja } from 'date-fns/locale/ja';
import { zhCN } from 'date-fns/locale/zh-CN';
import { zhTW } from 'date-fns/locale/zh-TW';
import type { SupportedLanguage } from './languages';

const DATE_LOCALES: Readonly<Record<SupportedLanguage, Locale>> = {
  en: enUS,
  de,
  es,
  fr,
  ja,
  'zh-CN': zhCN,
  'zh-TW': zhTW,
};

/** The date-formatting locale of a language; United States English for anything unknown. */
export function getDateLocale(language: string): Locale {
  return DATE_LOCALES[language as SupportedLanguage] ?? enUS;
}
