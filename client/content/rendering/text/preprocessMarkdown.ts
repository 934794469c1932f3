import { mapOutsideCodeSpans } from './codeSpans';
import { numberCitations, type CitationNumbering } from './citations';
import { mentionsToLinks } from './mentionLinks';

/**
 * Rewrites a Markdown or table segment for the parser: mentions become links of the mention
 * scheme, citations "[n]" links of the citation scheme, and whole-line display formulas get the
 * blank lines around them that the parser needs to see them as blocks. Inline code is left as
 * written.
 */

const DISPLAY_MATH_MIN_LENGTH = 5;

function isWholeFormula(trimmed: string): boolean {
  return (
    trimmed.length >= DISPLAY_MATH_MIN_LENGTH && trimmed.startsWith('$$') && trimmed.endsWith('$$')
  );
}

/**
 * Blank lines around display math written on lines of its own: before and after a one-line
 * formula, before a lone opening "$$" and after a lone closing "$$" (the lines between stay
 * together, or the formula would fall apart into paragraphs).
 */
export function spaceDisplayMath(text: string): string {
  if (text.indexOf('$$') === -1) return text;
  const lines = text.split('\n');
  const out: string[] = [];
  let inFormula = false;
  const blankBefore = () => {
    if (out.length > 0 && out[out.length - 1].trim() !== '') out.push('');
  };
  const blankAfter = (k: number) => {
    if (k + 1 < lines.length && lines[k + 1].trim() !== '') out.push('');
  };
  for (let k = 0; k < lines.length; k++) {
    const line = lines[k];
    const trimmed = line.trim();
    if (trimmed === '$$') {
      if (!inFormula) blankBefore();
      out.push(line);
      if (inFormula) blankAfter(k);
      inFormula = !inFormula;
    } else if (!inFormula && isWholeFormula(trimmed)) {
      blankBefore();
      out.push(line);
      blankAfter(k);
    } else {
      out.push(line);
    }
  }
  return out.join('\n');
}

export function preprocessMarkdown(text: string, numbering: CitationNumbering): string {
  const linked = mapOutsideCodeSpans(text, (stretch) =>
    numberCitations(mentionsToLinks(stretch), numbering),
  );
  return spaceDisplayMath(linked);
}
