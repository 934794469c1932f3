import type katex from 'katex';
import { lazyModule, LruCache } from '../rendering/lazyModule';

/**
 * TeX formulas typeset by KaTeX as MathML (drawn by the web engine itself: no stylesheet or fonts
 * to load). Errors are drawn in place, commands that reach outside the formula (\href, \url,
 * \includegraphics, HTML attributes) stay off, and macro expansion stays bounded.
 */

type Katex = typeof katex;

export const katexModule = lazyModule<Katex>(() => import('katex').then((m) => m.default));

const MAX_EXPAND = 1000;
const MAX_SIZE_EM = 20;
const cache = new LruCache<string, string>(1000);

function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

/**
 * The formula's MathML, or undefined while KaTeX has not loaded. Output is cached per formula,
 * so re-rendering a growing message does not typeset its finished formulas again.
 */
export function renderMathToString(formula: string, display: boolean): string | undefined {
  const key = `${display ? 'D' : 'I'}${formula}`;
  const cached = cache.get(key);
  if (cached !== undefined) return cached;
  const katex = katexModule.current();
  if (!katex) return undefined;
  let html: string;
  try {
    html = katex.renderToString(formula, {
      displayMode: display,
      output: 'mathml',
      throwOnError: false,
      trust: false,
      strict: 'ignore',
      maxExpand: MAX_EXPAND,
      maxSize: MAX_SIZE_EM,
    });
  } catch (error) {
    // Past the expansion limit KaTeX throws even in its forgiving mode: show the source.
    const delimiter = display ? '$$' : '$';
    html = `<span class="katex-error" title="${escapeHtml(String(error))}">${escapeHtml(delimiter + formula + delimiter)}</span>`;
  }
  cache.set(key, html);
  return html;
}
