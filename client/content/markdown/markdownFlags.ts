import {
  BUILDER_STRICT_DOLLAR_MATH,
  MD_DIALECT_GITHUB,
  MD_FLAG,
  MD_FLAG_NO_HTML,
} from './encoding.ts';

export interface ParseMarkdownOptions {
  /** "_x_" underlines instead of emphasising. Default false. */
  underline?: boolean;
  /** "$…$" and "$$…$$" are TeX math. Default true. */
  latexMath?: boolean;
}

/**
 * md4c options for message text: GitHub flavour (tables, strikethrough, task lists, bare URL,
 * www and e-mail autolinks), math as asked, underline as asked. Raw HTML is never parsed as HTML:
 * tags stay visible text, so nothing in a message can inject markup. With math on, prices stay
 * text: "$5 and $10" is not a formula.
 */
export function markdownFlags(options: ParseMarkdownOptions = {}): number {
  let flags = MD_DIALECT_GITHUB | MD_FLAG_NO_HTML;
  if (options.latexMath ?? true) flags |= MD_FLAG.LatexMathSpans | BUILDER_STRICT_DOLLAR_MATH;
  if (options.underline ?? false) flags |= MD_FLAG.Underline;
  return flags >>> 0;
}
