import type { i18n as I18n } from 'i18next';
import { i18n as windowI18n } from './i18nInstance';
import { FALLBACK_LANGUAGE, namespaces, type SupportedLanguage } from './languages';

type TableModule = { default: Record<string, unknown> };

const TABLE_LOADERS: Readonly<Record<SupportedLanguage, () => Promise<TableModule>>> = {
  en: () => import('./tables/en'),
  de: () => import('./tables/de'),
  es: () => import('./tables/es'),
  fr: () => import('./tables/fr'),
  ja: () => import('./tables/ja'),
  'zh-CN': () => import('./tables/zh-CN'),
  'zh-TW': () => import('./tables/zh-TW'),
};

const KNOWN_NAMESPACES = new Set<string>(namespaces);

/** "…/locales/de/rooms.json" → "rooms". */
export function namespaceOfTablePath(path: string): string {
  return path.replace(/^.*\//, '').replace(/\.json$/, '');
}

const pending = new WeakMap<I18n, Map<SupportedLanguage, Promise<void>>>();

/** Adds one language's tables to the engine; loads once per engine, and again after a failure. */
export function loadLanguageTables(
  language: SupportedLanguage,
  instance: I18n = windowI18n,
): Promise<void> {
  let perInstance = pending.get(instance);
  if (!perInstance) {
    perInstance = new Map();
    pending.set(instance, perInstance);
  }
  const existing = perInstance.get(language);
  if (existing) return existing;
  const loading = TABLE_LOADERS[language]().then((module) => {
    for (const [path, table] of Object.entries(module.default)) {
      const namespace = namespaceOfTablePath(path);
      if (!KNOWN_NAMESPACES.has(namespace) || typeof table !== 'object' || table === null) continue;
      instance.addResourceBundle(language, namespace, table, true, true);
    }
  });
  perInstance.set(language, loading);
  loading.catch(() => perInstance.delete(language));
  return loading;
}

/** The language's tables plus English, which fills every key the language lacks. */
export async function loadTablesWithFallback(
  language: SupportedLanguage,
  instance: I18n = windowI18n,
): Promise<void> {
  await Promise.all([
    loadLanguageTables(FALLBACK_LANGUAGE, instance),
    language === FALLBACK_LANGUAGE ? undefined : loadLanguageTables(language, instance),
  ]);
}
