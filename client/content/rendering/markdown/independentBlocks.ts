/**
 * Splits Markdown into runs of blocks that parse the same alone as together, so a growing answer
 * re-parses and redraws only its last run. A run ends at a blank line followed by a line that
 * starts in the first column and cannot continue what came before: not indented (list item
 * content, indented code), not a list item, quote or table row. Inline spans (emphasis, code,
 * math, links) never cross a blank line, so cutting there changes nothing except link reference
 * definitions, which message text does not use.
 */

const CONTINUES = /^(?:[ \t]|[-*+](?:[ \t]|$)|\d{1,9}[.)](?:[ \t]|$)|>|\|)/;
const BLANK_LINES = /\n(?:[ \t]*\n)+/g;

export function splitIndependentBlocks(text: string): string[] {
  const runs: string[] = [];
  let runStart = 0;
  for (const match of text.matchAll(BLANK_LINES)) {
    const next = match.index + match[0].length;
    if (next >= text.length) break;
    const lineEnd = text.indexOf('\n', next);
    const following = text.slice(next, lineEnd === -1 ? text.length : lineEnd);
    if (CONTINUES.test(following)) continue;
    runs.push(text.slice(runStart, next));
    runStart = next;
  }
  runs.push(text.slice(runStart));
  return runs;
}
