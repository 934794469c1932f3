import { FOLLOW_DEVICE_LANGUAGE } from '../stores/namedStores';

/** Shipped interface languages, in the order the language picker lists them. */
export const supportedLanguages = ['en', 'de', 'es', 'fr', 'ja', 'zh-CN', 'zh-TW'] as const;

export type SupportedLanguage = (typeof supportedLanguages)[number];

/** Every key exists in English; other languages fall back to it key by key. */
export const FALLBACK_LANGUAGE: SupportedLanguage = 'en';

/** The stored preference that means "use the device's language". */
export const FOLLOW_DEVICE = FOLLOW_DEVICE_LANGUAGE;

export type LanguagePreference = SupportedLanguage | typeof FOLLOW_DEVICE;

/** Each language's own name, so a reader can find theirs whatever language is showing. */
export const LANGUAGE_NATIVE_NAMES: Readonly<Record<SupportedLanguage, string>> = {
  en: 'English',
  de: 'Deutsch',
  es: 'Español',
  fr: 'Français',
  ja: '日本語',
  'zh-CN': '简体中文',
  'zh-TW': '繁體中文',
};

export const DEFAULT_NAMESPACE = 'translation';

export const namespaces = [
  DEFAULT_NAMESPACE,
  'allReplies',
  'app',
  'automation',
  'chats',
  'composer',
  'connectors',
  'contacts',
  'fileSystem',
  'jobs',
  'live',
  'members',
  'messages',
  'notifications',
  'profile',
  'rooms',
  'settings',
  'sharing',
  'workspaces',
  'workspaceSettings',
] as const;

export type Namespace = (typeof namespaces)[number];

export function isSupportedLanguage(value: unknown): value is SupportedLanguage {
  return typeof value === 'string' && (supportedLanguages as readonly string[]).includes(value);
}
