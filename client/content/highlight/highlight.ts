import type Prism from 'prismjs';
import { lazyModule, LruCache } from '../rendering/lazyModule';
import { grammarFor } from './languages';

type PrismApi = typeof Prism;

export const prismModule = lazyModule<PrismApi>(() => import('./prismBundle').then((m) => m.default));

const cache = new LruCache<string, string>(300);

/**
 * Highlighted HTML of the code (Prism escapes the text itself), or undefined when the language
 * has no grammar or Prism has not loaded yet. Cached per language and code.
 */
export function highlightToHtml(code: string, language: string): string | undefined {
  const grammarName = grammarFor(language);
  if (!grammarName) return undefined;
  const key = `${grammarName}\u0000${code}`;
  const cached = cache.get(key);
  if (cached !== undefined) return cached;
  const prism = prismModule.current();
  const grammar = prism?.languages[grammarName];
  if (!prism || !grammar) return undefined;
  const html = prism.highlight(code, grammar, grammarName);
  cache.set(key, html);
  return html;
}
