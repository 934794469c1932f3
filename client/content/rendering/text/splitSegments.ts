import { fenceContent, findFencedBlocks, forEachFenceStretch, forEachLine } from './fences';

/**
 * A message's text split into the pieces drawn by different blocks: fenced code, pipe tables and
 * the Markdown between them.
 */
export type Segment =
  | { type: 'markdown'; content: string }
  | { type: 'code'; content: string; language: string; closed: boolean }
  | { type: 'table'; content: string; rawContent: string };

export type SegmentType = Segment['type'];

const DELIMITER_ROW = /^\|(?:[ \t]*:?-+:?[ \t]*\|)+$/;

function trimmedLine(text: string, start: number, end: number): string {
  return text.slice(start, end).trim();
}

function isPipeRow(line: string): boolean {
  return line.length >= 2 && line.startsWith('|') && line.endsWith('|');
}

/**
 * Tables inside text[from, to): a header row starting and ending with "|", a delimiter row of
 * dashes and optional colons between pipes, and at least one more row; the table goes on while
 * lines start with "|".
 */
function findTables(text: string, from: number, to: number): { start: number; end: number }[] {
  const lines: { start: number; end: number }[] = [];
  forEachLine(text, (start, end) => lines.push({ start, end }), from, to);
  const tables: { start: number; end: number }[] = [];
  for (let k = 0; k + 2 < lines.length; k++) {
    const header = trimmedLine(text, lines[k].start, lines[k].end);
    if (!isPipeRow(header)) continue;
    const delimiter = trimmedLine(text, lines[k + 1].start, lines[k + 1].end);
    if (!DELIMITER_ROW.test(delimiter)) continue;
    if (!trimmedLine(text, lines[k + 2].start, lines[k + 2].end).startsWith('|')) continue;
    let last = k + 2;
    while (last + 1 < lines.length && trimmedLine(text, lines[last + 1].start, lines[last + 1].end).startsWith('|')) {
      last++;
    }
    tables.push({ start: lines[k].start, end: lines[last].end });
    k = last;
  }
  return tables;
}

function pushMarkdown(segments: Segment[], text: string): void {
  if (text.trim() === '') return;
  segments.push({ type: 'markdown', content: text });
}

/**
 * Splits message text into code, table and Markdown segments in order. Whitespace-only stretches
 * are dropped; text with no code or table is one Markdown segment holding the whole text.
 */
export function splitSegments(text: string): Segment[] {
  const blocks = findFencedBlocks(text);
  const segments: Segment[] = [];
  let fence = 0;
  forEachFenceStretch(
    text,
    (start, end, insideFence) => {
      if (insideFence) {
        const block = blocks[fence++];
        segments.push({
          type: 'code',
          content: fenceContent(text, block),
          language: block.info,
          closed: block.closed,
        });
        return;
      }
      let at = start;
      for (const table of text.indexOf('|', start) === -1 ? [] : findTables(text, start, end)) {
        pushMarkdown(segments, text.slice(at, table.start));
        const content = text.slice(table.start, table.end);
        segments.push({ type: 'table', content, rawContent: content });
        at = table.end;
      }
      pushMarkdown(segments, text.slice(at, end));
    },
    blocks,
  );
  if (segments.length === 0) return [{ type: 'markdown', content: text }];
  return segments;
}
