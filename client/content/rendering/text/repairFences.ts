import { isCitationUrl, linkTarget } from './citations';
import { closesFence, forEachLine, parseFenceLine } from './fences';

/**
 * The agent sometimes writes citations on the same line as a fence ("``` [1](…)"), which would
 * make the fence an info string or an unclosed block. Such a line is split: the fence stays, and
 * the trailing citations (or "[ref:…]" markers) move to the next line. A plain language word after
 * an opening fence is an info string and is left alone.
 */

const LANGUAGE_WORD = /^[A-Za-z0-9_.#+-]+$/;
const CITATION_LINK_ITEM =
  /^\[((?:\\.|[^[\]\\\n])*)\]\([ \t]*(<[^<>\n]*>|(?:[^()\s]|\([^()\s]*\))+)(?:[ \t]+"[^"\n]*")?[ \t]*\)/;
const REF_MARKER_ITEM = /^\[ref:[^\]\n]*\]/;

/** Whether `text` is a non-empty sequence of items matched by `item`, separated by blanks. */
function onlyItems(text: string, item: RegExp, accept: (match: RegExpExecArray) => boolean): boolean {
  let rest = text.trim();
  if (!rest) return false;
  while (rest) {
    const match = item.exec(rest);
    if (!match || !accept(match)) return false;
    rest = rest.slice(match[0].length).trimStart();
  }
  return true;
}

function isTrailingCitationText(text: string): boolean {
  return (
    onlyItems(text, CITATION_LINK_ITEM, (m) => isCitationUrl(linkTarget(m[2]))) ||
    onlyItems(text, REF_MARKER_ITEM, () => true)
  );
}

/**
 * The fence line split in two when its trailing text is only citations or reference markers:
 * [fence part, moved text], or undefined to leave the line.
 */
function splitFenceLine(line: string, opening: boolean): [string, string] | undefined {
  const fence = parseFenceLine(line);
  if (!fence) return undefined;
  const rest = fence.rest.trim();
  if (!rest || rest.startsWith('[') === false) {
    // "```python [1](…)": an opening fence may keep a language word before the citations.
    if (!opening) return undefined;
    const space = rest.search(/\s/);
    if (space === -1) return undefined;
    const word = rest.slice(0, space);
    const trailing = rest.slice(space + 1);
    if (!LANGUAGE_WORD.test(word) || !isTrailingCitationText(trailing)) return undefined;
    const head = line.slice(0, line.length - fence.rest.length) + word;
    return [head, trailing.trim()];
  }
  if (!isTrailingCitationText(rest)) return undefined;
  return [line.slice(0, line.length - fence.rest.length), rest];
}

export function repairFences(text: string): string {
  if (text.indexOf('```') === -1 && text.indexOf('~~~') === -1) return text;
  let out = '';
  let open: string | undefined;
  let changed = false;
  let last = 0;
  forEachLine(text, (start, end) => {
    let i = start;
    while (i < end && (text[i] === ' ' || text[i] === '\t')) i++;
    if (text[i] !== '`' && text[i] !== '~') return;
    const line = text.slice(start, end);
    if (open) {
      if (closesFence(line, open)) {
        open = undefined;
        return;
      }
      // Inside a block, only a line of the block's own fence with trailing citations closes it.
      const fence = parseFenceLine(line);
      if (!fence || fence.marker[0] !== open[0] || fence.marker.length < open.length) return;
      const split = splitFenceLine(line, false);
      if (!split) return;
      out += text.slice(last, start) + split[0] + '\n' + split[1];
      last = end;
      changed = true;
      open = undefined;
      return;
    }
    const fence = parseFenceLine(line);
    if (!fence || (fence.marker[0] === '`' && fence.rest.includes('`'))) return;
    open = fence.marker;
    const split = splitFenceLine(line, true);
    if (!split) return;
    out += text.slice(last, start) + split[0] + '\n' + split[1];
    last = end;
    changed = true;
  });
  return changed ? out + text.slice(last) : text;
}
