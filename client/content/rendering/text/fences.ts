/**
 * Fenced code blocks of message text: a line of three or more backticks or tildes (after spaces
 * or tabs) opens one, the rest of that line is its info string, and a line holding only the same
 * character at least as many times closes it. A fence left open runs to the end of the text, which
 * is what a streaming answer looks like until its closing line arrives.
 */

export interface FenceBlock {
  /** Index of the opening line's first character. */
  start: number;
  /** Index just past the closing line and its newline, or the text's length when unclosed. */
  end: number;
  /** Index of the first content line. */
  contentStart: number;
  /** Index of the closing line's first character (or the text's length when unclosed). */
  contentEnd: number;
  /** The fence characters as written on the opening line ("```", "~~~~"). */
  marker: string;
  /** The opening line after the fence, trimmed. */
  info: string;
  closed: boolean;
}

const OPENING = /^[ \t]*(`{3,}|~{3,})(.*)$/;

/** The fence run and the rest of a line that opens a fence, or undefined. */
export function parseFenceLine(line: string): { marker: string; rest: string } | undefined {
  const match = OPENING.exec(line);
  if (!match) return undefined;
  return { marker: match[1], rest: match[2] };
}

/** Whether `line` closes a fence opened with `marker`. */
export function closesFence(line: string, marker: string): boolean {
  let i = 0;
  while (i < line.length && (line[i] === ' ' || line[i] === '\t')) i++;
  let run = 0;
  while (i < line.length && line[i] === marker[0]) {
    i++;
    run++;
  }
  if (run < marker.length) return false;
  for (; i < line.length; i++) {
    const c = line[i];
    if (c !== ' ' && c !== '\t' && c !== '\r') return false;
  }
  return true;
}

/** Calls `visit` with each line's start and end (the end excludes the newline). */
export function forEachLine(
  text: string,
  visit: (start: number, end: number) => void,
  from = 0,
  to = text.length,
): void {
  let start = from;
  while (start <= to) {
    let end = text.indexOf('\n', start);
    if (end === -1 || end > to) end = to;
    visit(start, end);
    if (end >= to) break;
    start = end + 1;
  }
}

const BACKTICK = 0x60;
const TILDE = 0x7e;

function isBlank(code: number): boolean {
  return code === 0x20 || code === 0x09 || code === 0x0d;
}

/** Every fenced block of the text, in order. One pass over the characters, no per-line copies. */
export function findFencedBlocks(text: string): FenceBlock[] {
  const blocks: FenceBlock[] = [];
  let open: FenceBlock | undefined;
  let openChar = 0;
  let openLength = 0;
  forEachLine(text, (start, end) => {
    let i = start;
    while (i < end && (text.charCodeAt(i) === 0x20 || text.charCodeAt(i) === 0x09)) i++;
    const c = text.charCodeAt(i);
    if (c !== BACKTICK && c !== TILDE) return;
    let runEnd = i;
    while (runEnd < end && text.charCodeAt(runEnd) === c) runEnd++;
    const run = runEnd - i;
    if (run < 3) return;
    if (open) {
      if (c !== openChar || run < openLength) return;
      for (let k = runEnd; k < end; k++) if (!isBlank(text.charCodeAt(k))) return;
      open.end = end < text.length ? end + 1 : end;
      open.contentEnd = start;
      open.closed = true;
      blocks.push(open);
      open = undefined;
      return;
    }
    // A backtick fence's info string may not hold backticks (that is an inline code span).
    if (c === BACKTICK) {
      const tick = text.indexOf('`', runEnd);
      if (tick !== -1 && tick < end) return;
    }
    openChar = c;
    openLength = run;
    open = {
      start,
      end: text.length,
      contentStart: end < text.length ? end + 1 : end,
      contentEnd: text.length,
      marker: text.slice(i, runEnd),
      info: text.slice(runEnd, end).trim(),
      closed: false,
    };
  });
  if (open) blocks.push(open);
  return blocks;
}

/** The code between a block's fences, without the newline before the closing fence. */
export function fenceContent(text: string, block: FenceBlock): string {
  if (block.contentStart >= block.contentEnd) return '';
  const content = text.slice(block.contentStart, block.contentEnd);
  return block.closed && content.endsWith('\n') ? content.slice(0, -1) : content;
}

/**
 * Splits the text into alternating stretches outside and inside fenced blocks and calls `visit`
 * with each; the inside stretches include the fence lines.
 */
export function forEachFenceStretch(
  text: string,
  visit: (start: number, end: number, insideFence: boolean) => void,
  blocks: readonly FenceBlock[] = findFencedBlocks(text),
): void {
  let at = 0;
  for (const block of blocks) {
    if (block.start > at) visit(at, block.start, false);
    visit(block.start, block.end, true);
    at = block.end;
  }
  if (at < text.length) visit(at, text.length, false);
}
