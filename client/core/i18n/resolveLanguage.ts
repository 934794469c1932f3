import {
  FALLBACK_LANGUAGE,
  FOLLOW_DEVICE,
  isSupportedLanguage,
  supportedLanguages,
  type SupportedLanguage,
} from './languages';

/** The device's preferred locale tags, best first; empty when the platform gives none. */
export type DeviceLocaleReader = () => readonly string[];

export function readNavigatorLocales(): readonly string[] {
  const nav = (globalThis as { navigator?: Partial<Navigator> }).navigator;
  if (!nav) return [];
  if (nav.languages && nav.languages.length > 0) return nav.languages;
  return nav.language ? [nav.language] : [];
}

function exactMatch(tag: string): SupportedLanguage | undefined {
  const lower = tag.toLowerCase();
  return supportedLanguages.find((code) => code.toLowerCase() === lower);
}

function chineseVariant(tag: string): SupportedLanguage {
  const lower = tag.toLowerCase();
  const regions = lower.split('-').slice(1);
  if (lower.startsWith('zh-hans') || regions.includes('cn')) return 'zh-CN';
  if (lower.startsWith('zh-hant') || regions.includes('tw') || regions.includes('hk')) {
    return 'zh-TW';
  }
  return 'zh-CN';
}

/** The shipped language for one locale tag such as "de-AT", "zh-Hant-HK" or "pt_BR". */
export function languageFromLocaleTag(rawTag: string): SupportedLanguage {
  const tag = rawTag.trim().replace(/_/g, '-');
  const exact = exactMatch(tag);
  if (exact) return exact;
  const language = tag.split('-')[0]?.toLowerCase() ?? '';
  if (language === 'zh') return chineseVariant(tag);
  return isSupportedLanguage(language) ? language : FALLBACK_LANGUAGE;
}

/** The language of the device's first preferred locale; English when it cannot be read. */
export function resolveDeviceLocale(
  readLocales: DeviceLocaleReader = readNavigatorLocales,
): SupportedLanguage {
  try {
    const first = readLocales()[0];
    return first ? languageFromLocaleTag(first) : FALLBACK_LANGUAGE;
  } catch (error) {
    console.warn('[i18n] Could not read the device locale:', error);
    return FALLBACK_LANGUAGE;
  }
}

/**
 * The language a stored preference stands for. Anything that is not a shipped language code
 * (absent, "follow-device", or a code from an older build such as "it") follows the device.
 */
export function resolveLanguagePreference(
  preference: unknown,
  readLocales: DeviceLocaleReader = readNavigatorLocales,
): SupportedLanguage {
  if (preference !== FOLLOW_DEVICE && isSupportedLanguage(preference)) return preference;
  return resolveDeviceLocale(readLocales);
}
