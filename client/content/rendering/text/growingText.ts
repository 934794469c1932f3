import type { CitationNumbering } from './citations';
import { findFencedBlocks, type FenceBlock } from './fences';
import { prepareMessageText, type PreparedMessageText } from './prepareMessageText';
import type { Segment } from './splitSegments';

/**
 * Preparing a growing answer: the text up to its last finished top-level block is prepared once
 * and kept; each chunk prepares only what follows. A block is finished once a blank line follows
 * it and the next line starts a new block (in the first column, not a list item, quote or table
 * row), and nothing open before it can still change: no open code fence, display formula or HTML
 * tag. The kept segments keep their identity, so nothing downstream draws them again.
 */
export interface GrowingText {
  /** The prepared stretch: content[0, end). */
  end: number;
  head: string;
  segments: Segment[];
  numbering: Map<string, number>;
  /** The shared numbering the stretch was prepared with, if any. */
  shared: CitationNumbering | undefined;
}

// A new block after a blank line: not indented, not a list item, quote or table row, and not a
// link (a citation there joins the one before it).
const CONTINUES = /^(?:[ \t]|[-*+](?:[ \t]|$)|\d{1,9}[.)](?:[ \t]|$)|>|\||\[|$)/;
const DISPLAY_MATH_LINE = /^[ \t]*\$\$[ \t]*$/gm;

/**
 * Whether the "<" at `at` can begin a tag, now or once tags right after it are removed: a name,
 * a closing "/" or another "<" follows it. Any other "<" ("a < b") stays in the text for good,
 * and since a tag holds no "<", no tag can reach across it either.
 */
function mayStartTag(text: string, at: number): boolean {
  const next = text.charCodeAt(at + 1);
  return (
    next === 0x2f || next === 0x3c || (next >= 0x41 && next <= 0x5a) || (next >= 0x61 && next <= 0x7a)
  );
}

/**
 * Whether nothing open in `head` can reach past its end, and cleaning cannot leave its last line
 * blank (a removed tag would join the blank lines around it). Tags are never looked for inside
 * fenced code, and none runs across a fence, so a "<" in a finished code block (a comparison in
 * SQL, a generic type) leaves the head closed; without this, one such block kept every later
 * chunk preparing the whole rest of the answer.
 */
function closedHead(head: string, fences: readonly FenceBlock[]): boolean {
  if (fences.some((block) => !block.closed)) return false;
  const lastOpen = head.lastIndexOf('<');
  const afterFences = fences.at(-1)?.end ?? 0;
  if (
    lastOpen >= afterFences &&
    mayStartTag(head, lastOpen) &&
    (lastOpen > head.lastIndexOf('>') || lastOpen > head.lastIndexOf('\n'))
  ) {
    return false;
  }
  return ((head.match(DISPLAY_MATH_LINE)?.length ?? 0) & 1) === 0;
}

/**
 * The last place after `from` where a finished block ends and a new one starts after blank
 * lines, or -1. The cut is before the blank lines, so they are cleaned with what follows.
 */
function lastBlockStart(content: string, from: number): number {
  let at = content.length;
  for (;;) {
    let blank = content.lastIndexOf('\n\n', at - 1);
    // A run of blank lines is cleaned as one: cut before all of it.
    while (blank > 0 && content.charCodeAt(blank - 1) === 10) blank--;
    if (blank <= from) return -1;
    let next = blank + 2;
    while (content.charCodeAt(next) === 10) next++;
    // The block that starts there must have its first line whole.
    const lineEnd = content.indexOf('\n', next);
    if (lineEnd !== -1 && !CONTINUES.test(content.slice(next, lineEnd))) {
      const head = content.slice(0, blank);
      const fences = findFencedBlocks(head);
      if (closedHead(head, fences)) {
        // A closing fence line owns its newline in the whole text; left to the tail, that newline
        // would join the blank lines after it (and a removed tag there) into a longer run.
        return fences.at(-1)?.end === blank ? blank + 1 : blank;
      }
    }
    at = blank;
  }
}

/**
 * Joins segments prepared separately as the whole text would have them: Markdown meeting Markdown
 * is one segment, and a stretch that cleaned to blank lines after code or a table is dropped (only
 * a text of nothing else keeps its blank segment).
 */
function joinSegments(head: readonly Segment[], tail: readonly Segment[]): Segment[] {
  const last = head.at(-1);
  const first = tail[0];
  if (
    last &&
    last.type !== 'markdown' &&
    tail.length === 1 &&
    first.type === 'markdown' &&
    first.content.trim() === ''
  ) {
    return [...head];
  }
  if (last?.type === 'markdown' && first?.type === 'markdown') {
    return [
      ...head.slice(0, -1),
      { type: 'markdown', content: last.content + first.content },
      ...tail.slice(1),
    ];
  }
  return [...head, ...tail];
}

/** New sources of `text` are numbered after those already seen, in order of first appearance. */
function prepareStretch(
  text: string,
  numbering: Map<string, number>,
  shared: CitationNumbering | undefined,
): Segment[] {
  return prepareMessageText(text, {
    isStreaming: true,
    ...(shared ? { numbering: shared } : { numberedBefore: numbering }),
  }).segments;
}

/**
 * Prepares streamed `content`, reusing `kept` when the text grew from it. Returns the prepared
 * text and what to keep for the next chunk.
 */
export function prepareGrowingText(
  content: string,
  kept: GrowingText | undefined,
  shared?: CitationNumbering,
): { prepared: PreparedMessageText; kept: GrowingText } {
  let state: GrowingText =
    kept && kept.shared === shared && content.startsWith(kept.head)
      ? kept
      : { end: 0, head: '', segments: [], numbering: new Map(), shared };
  const boundary = lastBlockStart(content, state.end);
  if (boundary > state.end) {
    const numbering = new Map(state.numbering);
    const added = prepareStretch(content.slice(state.end, boundary), numbering, shared);
    state = {
      end: boundary,
      head: content.slice(0, boundary),
      segments: joinSegments(state.segments, added),
      numbering,
      shared,
    };
  }
  const numbering = new Map(state.numbering);
  const tail = prepareStretch(content.slice(state.end), numbering, shared);
  return {
    prepared: { segments: joinSegments(state.segments, tail), numbering: shared ?? numbering },
    kept: state,
  };
}

/**
 * One text view's preparation: while streaming it keeps the finished stretch between chunks;
 * a finished text is prepared whole.
 */
export class MessageTextPreparer {
  private kept: GrowingText | undefined;

  prepare(content: string, isStreaming: boolean, shared?: CitationNumbering): PreparedMessageText {
    if (!isStreaming) {
      this.kept = undefined;
      return prepareMessageText(content, { numbering: shared });
    }
    const next = prepareGrowingText(content, this.kept, shared);
    this.kept = next.kept;
    return next.prepared;
  }
}
