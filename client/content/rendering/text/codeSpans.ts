/**
 * Inline code spans: a run of backticks opens one and the next run of the same length closes it,
 * never across a blank line. A run without a partner is plain text. Linear in the text's length:
 * each run's partner is looked up in a table built from the right.
 */

export interface TextRange {
  start: number;
  end: number;
}

const BLANK_LINE = /\n[ \t]*\n/g;

/** The code spans inside text[from, to), each from its opening to past its closing backticks. */
export function findCodeSpans(text: string, from = 0, to = text.length): TextRange[] {
  const starts: number[] = [];
  const lengths: number[] = [];
  for (let i = text.indexOf('`', from); i !== -1 && i < to; i = text.indexOf('`', i)) {
    let j = i;
    while (j < to && text[j] === '`') j++;
    // An escaped first backtick does not open anything; the rest of its run still may.
    if (i > from && text[i - 1] === '\\') {
      if (j - i > 1) {
        starts.push(i + 1);
        lengths.push(j - i - 1);
      }
    } else {
      starts.push(i);
      lengths.push(j - i);
    }
    i = j;
  }
  if (starts.length < 2) return [];

  const next = new Array<number>(starts.length).fill(-1);
  const latest = new Map<number, number>();
  for (let k = starts.length - 1; k >= 0; k--) {
    next[k] = latest.get(lengths[k]) ?? -1;
    latest.set(lengths[k], k);
  }

  const blanks: number[] = [];
  BLANK_LINE.lastIndex = from;
  for (let m = BLANK_LINE.exec(text); m && m.index < to; m = BLANK_LINE.exec(text)) {
    blanks.push(m.index);
    BLANK_LINE.lastIndex = m.index + 1;
  }
  const blankBetween = (a: number, b: number) => {
    let lo = 0;
    let hi = blanks.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (blanks[mid] < a) lo = mid + 1;
      else hi = mid;
    }
    return lo < blanks.length && blanks[lo] < b;
  };

  const spans: TextRange[] = [];
  for (let k = 0; k < starts.length; ) {
    const partner = next[k];
    const openEnd = starts[k] + lengths[k];
    if (partner !== -1 && !blankBetween(openEnd, starts[partner])) {
      spans.push({ start: starts[k], end: starts[partner] + lengths[partner] });
      k = partner + 1;
    } else {
      k++;
    }
  }
  return spans;
}

/**
 * Rewrites the stretches of text[from, to) outside inline code spans with `rewrite` (given the
 * stretch and its start index) and returns the whole stretch with the spans untouched.
 */
export function mapOutsideCodeSpans(
  text: string,
  rewrite: (stretch: string, start: number) => string,
  from = 0,
  to = text.length,
): string {
  const spans = text.indexOf('`', from) === -1 ? [] : findCodeSpans(text, from, to);
  if (spans.length === 0) return rewrite(text.slice(from, to), from);
  let out = '';
  let at = from;
  for (const span of spans) {
    if (span.start > at) out += rewrite(text.slice(at, span.start), at);
    out += text.slice(span.start, span.end);
    at = span.end;
  }
  if (at < to) out += rewrite(text.slice(at, to), at);
  return out;
}
