import { mapOutsideCodeSpans } from './codeSpans';
import { forEachFenceStretch } from './fences';
import { isCitationUrl, linkTarget, MARKDOWN_LINK_RE } from './citations';
import { stripHtmlTags } from './stripHtmlTags';

/**
 * Cleans message text before it is split and parsed:
 * 1. runs of 50 or more blanks inside a line become one space (a runaway model can emit
 *    thousands, which would only cost layout time);
 * 2. outside code, "<br>" becomes " · " inside a table row and a paragraph break elsewhere, and
 *    tags of HTML elements are removed (raw HTML is never rendered; the text between stays);
 * 3. outside fenced code, extra blank lines the author typed stay visible: each run of three or
 *    more newlines becomes one blank line plus a paragraph holding only a zero-width space;
 * 4. a citation link followed by blanks and another "[" loses the blanks, so adjacent citations
 *    sit together.
 */

export const ZERO_WIDTH_SPACE = '\u200B';

const LONG_BLANK_RUN = /[^\S\n]{50,}/g;
const BR_TAG = /[ \t]*<br[ \t]*\/?>[ \t]*(\n)?/gi;
const NEWLINE_RUN = /\n(?:[ \t]*\n)+/g;
const CITATION_SPACING = new RegExp(`${MARKDOWN_LINK_RE.source}(\\s+)(?=\\[)`, 'g');

/** Line-start lookups for increasing positions, in one forward pass over the text. */
function lineStartReader(text: string) {
  let scanned = 0;
  let lineStart = 0;
  return (position: number): number => {
    for (; scanned < position; scanned++) {
      if (text.charCodeAt(scanned) === 10) lineStart = scanned + 1;
    }
    return lineStart;
  };
}

function isTableRowAt(text: string, lineStart: number): boolean {
  let i = lineStart;
  while (text[i] === ' ' || text[i] === '\t') i++;
  return text[i] === '|';
}

function replaceBreaksAndTags(text: string, from: number, to: number, lineStartOf: (p: number) => number): string {
  return mapOutsideCodeSpans(
    text,
    (stretch, start) => {
      if (stretch.indexOf('<') === -1) return stretch;
      const withBreaks = stretch.replace(BR_TAG, (_whole, newline: string | undefined, at: number) =>
        isTableRowAt(text, lineStartOf(start + at)) ? ` · ${newline ?? ''}` : '\n\n',
      );
      return stripHtmlTags(withBreaks);
    },
    from,
    to,
  );
}

function keepBlankLines(stretch: string): string {
  return stretch.replace(NEWLINE_RUN, (run) => {
    let newlines = 0;
    for (let i = 0; i < run.length; i++) if (run.charCodeAt(i) === 10) newlines++;
    return newlines >= 3 ? `\n\n${ZERO_WIDTH_SPACE}\n\n` : '\n\n';
  });
}

function joinAdjacentCitations(stretch: string): string {
  if (stretch.indexOf('](') === -1) return stretch;
  return stretch.replace(CITATION_SPACING, (whole: string, _label: string, raw: string, blanks: string) =>
    isCitationUrl(linkTarget(raw)) ? whole.slice(0, whole.length - blanks.length) : whole,
  );
}

export function cleanseMessage(text: string): string {
  const collapsed = text.replace(LONG_BLANK_RUN, ' ');
  const lineStartOf = lineStartReader(collapsed);
  let out = '';
  forEachFenceStretch(collapsed, (start, end, insideFence) => {
    if (insideFence) {
      out += collapsed.slice(start, end);
      return;
    }
    const cleaned = replaceBreaksAndTags(collapsed, start, end, lineStartOf);
    out += joinAdjacentCitations(keepBlankLines(cleaned));
  });
  return out;
}
