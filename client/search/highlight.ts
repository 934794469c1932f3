/** A piece of text, marked when it matches what was searched for. */
export interface HighlightSegment {
  text: string;
  match: boolean;
}

// Search text is the user's: it is matched literally, never read as a pattern.
function escapePattern(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\/-]/g, '\\$&');
}

// Case-insensitive with Unicode semantics, on the original text: positions are never taken from
// a lower-cased copy, whose length can differ (a dotted capital I lower-cases to two units).
function pattern(text: string): RegExp {
  return new RegExp(escapePattern(text), 'giu');
}

function toSegments(text: string, ranges: readonly [number, number][]): HighlightSegment[] {
  const out: HighlightSegment[] = [];
  let at = 0;
  for (const [start, end] of ranges) {
    if (start > at) out.push({ text: text.slice(at, start), match: false });
    out.push({ text: text.slice(start, end), match: true });
    at = end;
  }
  if (at < text.length || out.length === 0) out.push({ text: text.slice(at), match: false });
  return out;
}

/** Every occurrence of the trimmed query, scanning on after each one. */
export function highlightText(text: string, query: string): HighlightSegment[] {
  const q = query.trim();
  if (!q || !text) return toSegments(text, []);
  const ranges: [number, number][] = [];
  for (const m of text.matchAll(pattern(q))) {
    if (m[0].length > 0) ranges.push([m.index, m.index + m[0].length]);
  }
  return toSegments(text, ranges);
}

/** Every occurrence of every token, overlapping ones too, with overlapping or touching ranges merged. */
export function highlightTextByTokens(text: string, tokens: readonly string[]): HighlightSegment[] {
  const found: [number, number][] = [];
  for (const token of tokens) {
    if (!token) continue;
    const re = pattern(token);
    for (let m = re.exec(text); m; m = re.exec(text)) {
      if (m[0].length === 0) break;
      found.push([m.index, m.index + m[0].length]);
      // Next search from the following character, so overlapping occurrences are found.
      re.lastIndex = m.index + ((text.codePointAt(m.index) ?? 0) > 0xffff ? 2 : 1);
    }
  }
  found.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  const merged: [number, number][] = [];
  for (const range of found) {
    const last = merged.at(-1);
    if (last && range[0] <= last[1]) last[1] = Math.max(last[1], range[1]);
    else merged.push([range[0], range[1]]);
  }
  return toSegments(text, merged);
}
