import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { FEATURE_FLAGS_CONTENT } from '../flags/featureFlags';
import { NAV_BAR_ITEMS } from '../navigation/navBarItems';
import { buildDesktopDownloads, pickPrimaryDownload } from '../version/desktopDownloads';
import { storeLinkFor } from '../version/useMobileStoreLink';
import { DEFAULT_NAMESPACE, namespaces, supportedLanguages } from './languages';

const here = path.dirname(fileURLToPath(import.meta.url));
const clientDir = path.resolve(here, '../..');
const localesDir = path.resolve(clientDir, '../resources/locales');

type Table = Record<string, unknown>;

function readTable(language: string, namespace: string): Table {
  return JSON.parse(readFileSync(path.join(localesDir, language, `${namespace}.json`), 'utf8'));
}

/** "a.b.c" → text for every leaf of a table. */
function flatten(table: Table, prefix = ''): Map<string, unknown> {
  const out = new Map<string, unknown>();
  for (const [key, value] of Object.entries(table)) {
    if (typeof value === 'object' && value !== null && !Array.isArray(value)) {
      for (const [k, v] of flatten(value as Table, `${prefix}${key}.`)) out.set(k, v);
    } else {
      out.set(`${prefix}${key}`, value);
    }
  }
  return out;
}

const english = new Map(namespaces.map((ns) => [ns, flatten(readTable('en', ns))]));

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    if (name === 'node_modules' || name === 'build') return [];
    if (statSync(full).isDirectory()) return sourceFiles(full);
    return /\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name) ? [full] : [];
  });
}

/** Literal keys of `t('key')` / `t('ns:key')` calls, in the file's `useTranslation('ns')` namespace. */
function keysUsedIn(file: string): string[] {
  const code = readFileSync(file, 'utf8');
  const declared = new Set([...code.matchAll(/useTranslation\(\s*'(\w+)'/g)].map((m) => m[1]!));
  // Several components of one file may each look up texts of the same namespace.
  const fileNamespace = declared.size === 1 ? [...declared][0]! : DEFAULT_NAMESPACE;
  return [...code.matchAll(/\bt\(\s*'([^']+)'/g)].map(({ 1: key }) =>
    key!.includes(':') ? key! : `${fileNamespace}:${key}`,
  );
}

function hasEnglish(qualified: string): boolean {
  const [ns, key] = qualified.split(':') as [string, string];
  const table = english.get(ns as (typeof namespaces)[number]);
  // A counted text is looked up by its base key and stored by plural form ("_one", "_other").
  return table?.has(key) === true || table?.has(`${key}_other`) === true;
}

describe('translation tables', () => {
  it('every language has a table per namespace with every English key, translated', () => {
    const problems: string[] = [];
    for (const language of supportedLanguages) {
      let sameAsEnglish = 0;
      let total = 0;
      for (const ns of namespaces) {
        const table = flatten(readTable(language, ns));
        for (const [key, text] of english.get(ns)!) {
          const own = table.get(key);
          if (typeof own !== 'string' || own === '') problems.push(`${language} ${ns}:${key}`);
          total++;
          if (own === text) sameAsEnglish++;
        }
        for (const key of table.keys()) {
          if (!english.get(ns)!.has(key))
            problems.push(`${language} ${ns}:${key} (not in English)`);
        }
      }
      // Brand and platform names stay as they are; anything more is an untranslated copy.
      if (language !== 'en') expect(sameAsEnglish / total, language).toBeLessThan(0.1);
    }
    expect(problems).toEqual([]);
  });

  it('placeholders survive translation', () => {
    const placeholders = (text: unknown) =>
      [...String(text).matchAll(/\{\{\s*(\w+)\s*\}\}/g)].map((m) => m[1]).sort();
    for (const language of supportedLanguages) {
      for (const ns of namespaces) {
        const table = flatten(readTable(language, ns));
        for (const [key, text] of english.get(ns)!) {
          expect(placeholders(table.get(key)), `${language} ${ns}:${key}`).toEqual(
            placeholders(text),
          );
        }
      }
    }
  });

  it('every key the code looks up exists in English', () => {
    const used = sourceFiles(clientDir).flatMap(keysUsedIn);
    const manifest = {
      platforms: { 'darwin-universal': { url: 'a' }, 'windows-x86_64': { url: 'b' } },
    };
    const downloads = buildDesktopDownloads(manifest);
    const computed = [
      ...Object.values(FEATURE_FLAGS_CONTENT).flatMap((c) => [
        `settings:${c.nameKey}`,
        `settings:${c.descriptionKey}`,
      ]),
      ...Object.values(NAV_BAR_ITEMS).map((item) => `app:${item.titleKey}`),
      ...downloads.map((d) => d.labelKey),
      ...['Macintosh', 'Windows'].map((ua) => pickPrimaryDownload(downloads, ua)!.labelKey),
      ...(['ios', 'android'] as const).map((os) => storeLinkFor(os, 'x').labelKey),
    ].map((key) => (key.includes(':') ? key : `translation:${key}`));
    expect(used.length).toBeGreaterThan(10);
    expect([...used, ...computed].filter((key) => !hasEnglish(key))).toEqual([]);
  });
});
