import { MENTION_RE, removeMentions } from './mentions.ts';

/*
 * Plain text from message Markdown, synchronously and without the parser module, for previews,
 * notifications and the clipboard. GitHub flavour: headings, quotes, list leaders (dropped with no
 * replacement character) and task boxes, fences, thematic breaks, tables (cells separated by a
 * tab), reference definitions, links and images (their text and alt text kept), autolinks,
 * emphasis, strikethrough, code spans and backslash escapes. Mentions stay exactly as written;
 * math and anything unrecognised stay as text. Every step is a single left-to-right scan, so a
 * crafted message costs time in proportion to its length.
 */

// ---- protected stretches ---------------------------------------------------------------------

/**
 * Stretches that must come out exactly as written (mentions, code) are swapped for placeholders
 * made of two private-use characters around an index, chosen so they never occur in the text.
 */
class Vault {
  private readonly items: string[] = [];
  readonly open: string;
  readonly close: string;

  constructor(text: string) {
    let code = 0xe000;
    while (
      text.includes(String.fromCharCode(code)) ||
      text.includes(String.fromCharCode(code + 1))
    ) {
      code += 2;
    }
    this.open = String.fromCharCode(code);
    this.close = String.fromCharCode(code + 1);
  }

  keep(value: string): string {
    this.items.push(value);
    return `${this.open}${this.items.length - 1}${this.close}`;
  }

  restore(text: string): string {
    if (this.items.length === 0) return text;
    const re = new RegExp(`${this.open}(\\d+)${this.close}`, 'g');
    // A kept stretch may itself hold placeholders (a mention inside code): restore those too.
    // Each holds only placeholders made before it, so this ends.
    return text.replace(re, (_m, i: string) => this.restore(this.items[Number(i)]));
  }
}

// ---- blocks ----------------------------------------------------------------------------------

const FENCE = /^( {0,3})(`{3,}|~{3,})(.*)$/;
const QUOTE = /^ {0,3}> ?/;
const THEMATIC_BREAK = /^ {0,3}([-*_])(?:[ \t]*\1){2,}[ \t]*$/;
const SETEXT_EQUALS = /^ {0,3}=+[ \t]*$/;
const REFERENCE_DEFINITION = /^ {0,3}\[((?:\\.|[^\]\\]){1,999})\]:[ \t]*\S/;
const HEADING = /^ {0,3}#{1,6}(?=[ \t]|$)[ \t]*/;
const LIST_LEADER = /^([ \t]*)(?:[-*+]|\d{1,9}[.)])(?:[ \t]+|$)/;
const TASK_BOX = /^\[[ xX]\](?:[ \t]+|$)/;
const DELIMITER_CELL = /^:?-+:?$/;

/** A table's delimiter row: cells of dashes with optional colons, between pipes. */
function isTableDelimiter(line: string): boolean {
  if (!line.includes('|') || !line.includes('-')) return false;
  const cells = tableCells(line);
  return cells.length > 0 && cells.every((cell) => DELIMITER_CELL.test(cell));
}

/** A heading's text without its closing run of "#" (which needs a space before it). */
function stripClosingHashes(text: string): string {
  const trimmed = text.trimEnd();
  let i = trimmed.length;
  while (i > 0 && trimmed[i - 1] === '#') i--;
  if (i === trimmed.length) return text;
  if (i === 0) return '';
  return trimmed[i - 1] === ' ' || trimmed[i - 1] === '\t' ? trimmed.slice(0, i).trimEnd() : text;
}

const normaliseLabel = (label: string) => label.trim().replace(/\s+/g, ' ').toLowerCase();

function stripQuotes(line: string): { line: string; quoted: boolean } {
  let quoted = false;
  while (QUOTE.test(line)) {
    line = line.replace(QUOTE, '');
    quoted = true;
  }
  return { line, quoted };
}

/** A table row's cells: outer pipes dropped, split at unescaped pipes, trimmed. */
function tableCells(row: string): string[] {
  const cells: string[] = [];
  let cell = '';
  for (let i = 0; i < row.length; i++) {
    const c = row[i];
    if (c === '\\' && row[i + 1] === '|') {
      cell += '\\|';
      i++;
    } else if (c === '|') {
      cells.push(cell);
      cell = '';
    } else {
      cell += c;
    }
  }
  cells.push(cell);
  const trimmed = cells.map((c) => c.trim());
  if (trimmed.length > 1 && trimmed[0] === '' && /^[ \t]*\|/.test(row)) trimmed.shift();
  if (trimmed.length > 1 && trimmed[trimmed.length - 1] === '' && /\|[ \t]*$/.test(row))
    trimmed.pop();
  return trimmed;
}

interface Line {
  text: string;
  /** Code: kept verbatim, no inline stripping. */
  verbatim: boolean;
}

function blockPass(text: string, labels: Set<string>): Line[] {
  const src = text.split(/\r?\n/);
  const out: Line[] = [];
  let fence: { char: string; length: number; indent: number; quoted: boolean } | null = null;
  let inTable = false;
  let previousIsText = false;

  for (let i = 0; i < src.length; i++) {
    const raw = src[i];
    if (fence) {
      const content = fence.quoted ? stripQuotes(raw).line : raw;
      const close = FENCE.exec(content);
      if (
        close &&
        close[2][0] === fence.char &&
        close[2].length >= fence.length &&
        close[3].trim() === ''
      ) {
        fence = null;
      } else {
        out.push({
          text: content.replace(new RegExp(`^ {0,${fence.indent}}`), ''),
          verbatim: true,
        });
      }
      continue;
    }

    const { line, quoted } = stripQuotes(raw);
    const open = FENCE.exec(line);
    if (open && !(open[2][0] === '`' && open[3].includes('`'))) {
      fence = { char: open[2][0], length: open[2].length, indent: open[1].length, quoted };
      inTable = false;
      previousIsText = false;
      continue;
    }
    if (line.trim() === '') {
      out.push({ text: '', verbatim: false });
      inTable = false;
      previousIsText = false;
      continue;
    }
    if (THEMATIC_BREAK.test(line) || (previousIsText && SETEXT_EQUALS.test(line))) {
      previousIsText = false;
      continue;
    }
    const definition = REFERENCE_DEFINITION.exec(line);
    if (definition && !previousIsText) {
      labels.add(normaliseLabel(definition[1]));
      continue;
    }

    const next = i + 1 < src.length ? stripQuotes(src[i + 1]).line : '';
    if (!inTable && line.includes('|') && isTableDelimiter(next)) {
      inTable = true;
      out.push({ text: tableCells(line).join('\t'), verbatim: false });
      i++; // the delimiter row
      previousIsText = false;
      continue;
    }
    if (inTable && line.includes('|')) {
      out.push({ text: tableCells(line).join('\t'), verbatim: false });
      continue;
    }
    inTable = false;

    let textLine = line;
    if (HEADING.test(textLine)) {
      textLine = stripClosingHashes(textLine.replace(HEADING, ''));
    } else {
      const leader = LIST_LEADER.exec(textLine);
      if (leader) textLine = leader[1] + textLine.slice(leader[0].length).replace(TASK_BOX, '');
    }
    out.push({ text: textLine, verbatim: false });
    previousIsText = true;
  }
  return out;
}

// ---- inlines ---------------------------------------------------------------------------------

const ASCII_PUNCTUATION = /[!-/:-@[-`{-~]/;
const URI_AUTOLINK = /<([A-Za-z][A-Za-z0-9+.-]{1,31}:[^\s<>]*)>/y;
const EMAIL_AUTOLINK =
  /<([A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*)>/y;
const ENTITY = /&(?:(amp|lt|gt|quot|apos|nbsp)|#(\d{1,7})|#[xX]([0-9A-Fa-f]{1,6}));/g;
const NAMED_ENTITIES: Record<string, string> = {
  amp: '&',
  lt: '<',
  gt: '>',
  quot: '"',
  apos: "'",
  nbsp: '\u00a0',
};

const UNICODE_PUNCTUATION = /[\p{P}\p{S}]/u;
const isWhitespace = (c: string | undefined) =>
  c === undefined || c === ' ' || c === '\n' || c === '\t' || (c > '~' && /\s/.test(c));
const isPunctuation = (c: string | undefined) =>
  c !== undefined && (c <= '~' ? ASCII_PUNCTUATION.test(c) : UNICODE_PUNCTUATION.test(c));

/**
 * One paragraph-like stretch of text. Works on an array of output pieces, one per source
 * character: deleting markup empties its pieces, and `literal` marks characters that can no longer
 * be markup (escaped, or inside code or an autolink).
 */
function inlinePass(s: string, labels: ReadonlySet<string>, vault: Vault): string {
  const n = s.length;
  const out: string[] = s.split('');
  const literal = new Uint8Array(n);

  // Code spans, autolinks and escapes. A backtick run closes at the next run of the same length;
  // the next run of each length is found from a right-to-left precomputation.
  const nextRunOfLength = new Int32Array(n).fill(-1);
  {
    const seen = new Map<number, number>();
    for (let i = n - 1; i >= 0; i--) {
      if (s[i] !== '`' || (i > 0 && s[i - 1] === '`')) continue;
      let len = 1;
      while (s[i + len] === '`') len++;
      nextRunOfLength[i] = seen.get(len) ?? -1;
      seen.set(len, i);
    }
  }
  for (let i = 0; i < n; i++) {
    const c = s[i];
    if (c === '\\' && i + 1 < n && ASCII_PUNCTUATION.test(s[i + 1])) {
      out[i] = '';
      literal[i + 1] = 1;
      i++;
    } else if (c === '`') {
      let len = 1;
      while (s[i + len] === '`') len++;
      const close = nextRunOfLength[i];
      if (close < 0) {
        for (let k = i; k < i + len; k++) literal[k] = 1;
      } else {
        let code = s.slice(i + len, close).replace(/\n/g, ' ');
        if (code.length > 1 && code.startsWith(' ') && code.endsWith(' ') && code.trim() !== '') {
          code = code.slice(1, -1);
        }
        for (let k = i; k < close + len; k++) {
          out[k] = '';
          literal[k] = 1;
        }
        out[i] = vault.keep(code);
        i = close + len - 1;
        continue;
      }
      i += len - 1;
    } else if (c === '<') {
      URI_AUTOLINK.lastIndex = i;
      EMAIL_AUTOLINK.lastIndex = i;
      const m = URI_AUTOLINK.exec(s) ?? EMAIL_AUTOLINK.exec(s);
      if (m) {
        for (let k = i; k < i + m[0].length; k++) {
          out[k] = '';
          literal[k] = 1;
        }
        out[i] = vault.keep(m[1]);
        i += m[0].length - 1;
      }
    }
  }
  const active = (i: number) => literal[i] === 0 && out[i] !== '';

  // Links and images: brackets matched with a stack; a closing bracket followed by a destination
  // in parentheses (or a known reference) makes a link, whose markup is deleted.
  const openers: Array<{ at: number; image: boolean }> = [];
  for (let i = 0; i < n; i++) {
    if (!active(i)) continue;
    const c = s[i];
    if (c === '[') {
      openers.push({ at: i, image: i > 0 && s[i - 1] === '!' && active(i - 1) });
    } else if (c === ']' && openers.length > 0) {
      const opener = openers.pop()!;
      const tail =
        linkTail(s, i + 1, active) ?? referenceTail(s, i + 1, opener.at + 1, i, labels, active);
      if (tail === null) continue;
      out[opener.at] = '';
      if (opener.image) out[opener.at - 1] = '';
      for (let k = i; k < tail; k++) out[k] = '';
      i = tail - 1;
    }
  }

  // Emphasis and strikethrough: delimiter runs matched with one stack per character.
  const stacks: Record<string, Array<{ at: number; length: number }>> = { '*': [], _: [], '~': [] };
  for (let i = 0; i < n; i++) {
    const c = s[i];
    if ((c !== '*' && c !== '_' && c !== '~') || !active(i)) continue;
    let length = 1;
    while (i + length < n && s[i + length] === c && active(i + length)) length++;
    const before = s[i - 1];
    const after = s[i + length];
    const leftFlanking =
      !isWhitespace(after) &&
      (!isPunctuation(after) || isWhitespace(before) || isPunctuation(before));
    const rightFlanking =
      !isWhitespace(before) &&
      (!isPunctuation(before) || isWhitespace(after) || isPunctuation(after));
    const canOpen =
      c === '_' ? leftFlanking && (!rightFlanking || isPunctuation(before)) : leftFlanking;
    const canClose =
      c === '_' ? rightFlanking && (!leftFlanking || isPunctuation(after)) : rightFlanking;
    const stack = stacks[c];
    let at = i;
    let remaining = length;
    if (canClose) {
      while (remaining > 0 && stack.length > 0) {
        const opener = stack[stack.length - 1];
        // "~" and "~~" strike through, but only when both sides agree.
        if (c === '~' && opener.length !== remaining) break;
        const used = Math.min(opener.length, remaining, 2);
        for (let k = 0; k < used; k++) {
          out[opener.at + opener.length - 1 - k] = '';
          out[at + k] = '';
        }
        opener.length -= used;
        if (opener.length === 0) stack.pop();
        at += used;
        remaining -= used;
      }
    }
    if (canOpen && remaining > 0 && (c !== '~' || remaining <= 2))
      stack.push({ at, length: remaining });
    i += length - 1;
  }

  return out.join('');
}

/** End of "(destination "title")" starting at `from`, or null. One level of nested parentheses. */
function linkTail(s: string, from: number, active: (i: number) => boolean): number | null {
  if (s[from] !== '(' || !active(from)) return null;
  let i = from + 1;
  while (s[i] === ' ' || s[i] === '\t' || s[i] === '\n') i++;
  if (s[i] === '<') {
    const close = s.indexOf('>', i);
    const newline = s.indexOf('\n', i);
    if (close < 0 || (newline >= 0 && newline < close)) return null;
    i = close + 1;
  } else {
    let depth = 0;
    while (i < s.length) {
      const c = s[i];
      if (c === '\\') {
        i += 2;
        continue;
      }
      if (c === '(') {
        if (++depth > 1) return null;
      } else if (c === ')') {
        if (depth === 0) break;
        depth--;
      } else if (c === ' ' || c === '\t' || c === '\n') {
        break;
      }
      i++;
    }
  }
  while (s[i] === ' ' || s[i] === '\t' || s[i] === '\n') i++;
  const quote = s[i] === '"' ? '"' : s[i] === "'" ? "'" : s[i] === '(' ? ')' : null;
  if (quote) {
    const close = s.indexOf(quote, i + 1);
    if (close < 0) return null;
    i = close + 1;
    while (s[i] === ' ' || s[i] === '\t' || s[i] === '\n') i++;
  }
  return s[i] === ')' ? i + 1 : null;
}

/** End of "[label]", "[]" or nothing after a bracketed text, when it names a known reference. */
function referenceTail(
  s: string,
  from: number,
  textStart: number,
  textEnd: number,
  labels: ReadonlySet<string>,
  active: (i: number) => boolean,
): number | null {
  if (labels.size === 0) return null;
  if (s[from] === '[' && active(from)) {
    const close = s.indexOf(']', from + 1);
    if (close > 0 && close - from <= 1000) {
      const label = close === from + 1 ? s.slice(textStart, textEnd) : s.slice(from + 1, close);
      if (labels.has(normaliseLabel(label))) return close + 1;
    }
  }
  return labels.has(normaliseLabel(s.slice(textStart, textEnd))) ? from : null;
}

function decodeEntities(text: string): string {
  return text.replace(
    ENTITY,
    (m, name: string | undefined, dec: string | undefined, hex: string | undefined) => {
      if (name) return NAMED_ENTITIES[name];
      const cp = dec !== undefined ? Number(dec) : parseInt(hex!, 16);
      return cp > 0 && cp <= 0x10ffff && (cp < 0xd800 || cp > 0xdfff)
        ? String.fromCodePoint(cp)
        : m;
    },
  );
}

// ---- entry points ----------------------------------------------------------------------------

export function removeMarkdown(text: string): string {
  const vault = new Vault(text);
  const guarded = text.replace(MENTION_RE, (m) => vault.keep(m));
  const labels = new Set<string>();
  const lines = blockPass(guarded, labels);

  const parts: string[] = [];
  let chunk: string[] = [];
  const flush = () => {
    if (chunk.length > 0) parts.push(decodeEntities(inlinePass(chunk.join('\n'), labels, vault)));
    chunk = [];
  };
  for (const line of lines) {
    if (line.verbatim) {
      flush();
      parts.push(vault.keep(line.text));
    } else {
      chunk.push(line.text);
    }
  }
  flush();

  const plain = parts
    .join('\n')
    .replace(/\n{3,}/g, '\n\n')
    .replace(/^\n+|\n+$/g, '');
  return vault.restore(plain);
}

export function removeMarkdownAndMentions(text: string): string {
  return removeMentions(removeMarkdown(text));
}
