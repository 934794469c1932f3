/**
 * Removes opening, closing and self-closing tags of known HTML elements from message text, as if
 * removed again and again until none is left ("<di<div>v>" loses both), in one pass.
 *
 * A tag is "<", an optional "/", an element name from the list (any case), then ">" or "/>" or
 * white space followed by anything but "<" and ">" up to ">". Tag-like text with other names
 * ("<T>", "<3", "<user@example.com>") stays.
 *
 * Why one pass gives the same result as repeated removal: two tags never overlap (each runs from a
 * "<" to the next ">" with neither inside), and removing one leaves every other intact, so the
 * order of removals does not matter. Scanning left to right and removing a tag as soon as its ">"
 * arrives, with the output's last "<" as its candidate start, therefore reaches the same text.
 * Each "<" is examined as a failed candidate at most once (its failure leaves a ">" after it,
 * which rules it out until it is removed itself), and a successful one removes what it examined,
 * so the work is linear.
 */

const ELEMENT_NAMES = new Set(
  (
    'a abbr address area article aside audio b base bdi bdo blockquote body br button canvas ' +
    'caption cite code col colgroup data datalist dd del details dfn dialog div dl dt em embed ' +
    'fieldset figcaption figure footer form h1 h2 h3 h4 h5 h6 head header hgroup hr html i ' +
    'iframe img input ins kbd label legend li link main map mark menu meta meter nav noscript ' +
    'object ol optgroup option output p param picture pre progress q rp rt ruby s samp script ' +
    'section select slot small source span strong style sub summary sup svg table tbody td ' +
    'template textarea tfoot th thead time title tr track u ul var video wbr'
  ).split(' '),
);

const MAX_NAME_LENGTH = 10;

function isNameChar(code: number): boolean {
  return (
    (code >= 0x30 && code <= 0x39) || (code >= 0x41 && code <= 0x5a) || (code >= 0x61 && code <= 0x7a)
  );
}

function isSpace(code: number): boolean {
  return code === 0x20 || code === 0x09 || code === 0x0a || code === 0x0d || code === 0x0c;
}

/**
 * Whether chars[from..to] (from at "<", to at ">", no "<" or ">" between) is a removable tag.
 */
function isKnownTag(chars: readonly string[], from: number, to: number): boolean {
  let i = from + 1;
  if (chars[i] === '/') i++;
  const nameStart = i;
  while (i < to && i - nameStart <= MAX_NAME_LENGTH && isNameChar(chars[i].charCodeAt(0))) i++;
  const nameLength = i - nameStart;
  if (nameLength === 0 || nameLength > MAX_NAME_LENGTH) return false;
  let name = '';
  for (let k = nameStart; k < i; k++) name += chars[k];
  if (!ELEMENT_NAMES.has(name.toLowerCase())) return false;
  if (i === to) return true; // "<name>"
  if (chars[i] === '/' && i + 1 === to) return true; // "<name/>"
  return isSpace(chars[i].charCodeAt(0)); // "<name attributes…>"
}

// Nothing to remove without a "<" that starts a name or a closing tag.
const POSSIBLE_TAG = /<\/?[a-zA-Z]/;

export function stripHtmlTags(text: string): string {
  if (!POSSIBLE_TAG.test(text)) return text;
  // Output as an array of code units, the positions of its "<" and the position of its last ">".
  // A removal only ever cuts after the last ">", so that position never needs restoring.
  const out: string[] = [];
  const opens: number[] = [];
  let lastClose = -1;
  for (let k = 0; k < text.length; k++) {
    const c = text[k];
    if (c === '<') {
      opens.push(out.length);
      out.push(c);
      continue;
    }
    if (c !== '>') {
      out.push(c);
      continue;
    }
    const open = opens.length > 0 ? opens[opens.length - 1] : -1;
    out.push(c);
    if (open !== -1 && lastClose < open && isKnownTag(out, open, out.length - 1)) {
      out.length = open;
      opens.pop();
    } else {
      lastClose = out.length - 1;
    }
  }
  return out.join('');
}

/**
 * The same result by removing again and again until nothing changes; quadratic on nested input.
 * Kept for tests that compare the two.
 */
export function stripHtmlTagsRepeatedly(text: string): string {
  const tag = new RegExp(
    `</?(?:${[...ELEMENT_NAMES].sort((a, b) => b.length - a.length).join('|')})(?:/|[ \\t\\n\\r\\f][^<>]*)?>`,
    'gi',
  );
  let previous: string;
  let current = text;
  do {
    previous = current;
    current = current.replace(tag, '');
  } while (current !== previous);
  return current;
}
