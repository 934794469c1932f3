import { EKind, HEADER_WORDS, KIND_LAYOUT, SOURCE_SLICE } from './encoding.ts';
import { MarkdownParseError } from './errors.ts';
import type {
  MarkdownAlign,
  MarkdownDocument,
  MarkdownNode,
  MarkdownParent,
} from './markdownTree.ts';

const ALIGNS: readonly MarkdownAlign[] = ['default', 'left', 'center', 'right'];

const bits = (...kinds: number[]) => kinds.reduce((m, k) => m | (1 << k), 0);
const BLOCKS = bits(
  EKind.Paragraph,
  EKind.Heading,
  EKind.Blockquote,
  EKind.UnorderedList,
  EKind.OrderedList,
  EKind.CodeBlock,
  EKind.ThematicBreak,
  EKind.Table,
);
const INLINES = bits(
  EKind.Text,
  EKind.LineBreak,
  EKind.Strong,
  EKind.Emphasis,
  EKind.Strikethrough,
  EKind.Underline,
  EKind.Code,
  EKind.Link,
  EKind.Image,
  EKind.LatexMathInline,
  EKind.LatexMathDisplay,
);

/** Which kinds each container may hold, as a bit set over kind numbers (all below 32). */
const ALLOWED_CHILDREN: readonly number[] = (() => {
  const t: number[] = [];
  t[EKind.Document] = BLOCKS;
  t[EKind.Blockquote] = BLOCKS;
  t[EKind.UnorderedList] = bits(EKind.ListItem);
  t[EKind.OrderedList] = bits(EKind.ListItem);
  t[EKind.ListItem] = BLOCKS | INLINES;
  t[EKind.Table] = bits(EKind.TableHead, EKind.TableBody);
  t[EKind.TableHead] = bits(EKind.TableRow);
  t[EKind.TableBody] = bits(EKind.TableRow);
  t[EKind.TableRow] = bits(EKind.TableHeaderCell, EKind.TableCell);
  for (const k of [
    EKind.Paragraph,
    EKind.Heading,
    EKind.TableHeaderCell,
    EKind.TableCell,
    EKind.Strong,
    EKind.Emphasis,
    EKind.Strikethrough,
    EKind.Underline,
    EKind.Link,
  ]) {
    t[k] = INLINES;
  }
  return t;
})();

// Flat lookups by kind number (-1: unknown kind).
const FIELD_WORDS = Int8Array.from({ length: 32 }, (_, k) => KIND_LAYOUT[k]?.fieldWords ?? -1);
const IS_CONTAINER = Uint8Array.from({ length: 32 }, (_, k) =>
  KIND_LAYOUT[k]?.leaf === false ? 1 : 0,
);

function fail(): never {
  throw new MarkdownParseError();
}

/**
 * Turns the tree builder's words, its string table and the parsed text (`source`, for the strings
 * that are slices of it) into the element tree, checking as it goes:
 * every kind known, every field and string inside its buffer, every child allowed in its parent,
 * every container closed, one Document at the root. Anything else throws `MarkdownParseError`.
 * Iterative, so a deeply nested document cannot exhaust the stack here.
 */
export function decodeTree(words: Uint32Array, strings: string, source: string): MarkdownDocument {
  const n = words.length;
  const stringsLength = strings.length;
  const sourceLength = source.length;
  const str = (at: number): string => {
    const offset = words[at];
    const length = words[at + 1];
    if (length === 0) return '';
    if (offset >= SOURCE_SLICE) {
      const start = offset - SOURCE_SLICE;
      if (start + length > sourceLength) fail();
      return source.slice(start, start + length);
    }
    if (offset + length > stringsLength) fail();
    return strings.slice(offset, offset + length);
  };
  const align = (at: number): MarkdownAlign => ALIGNS[words[at]] ?? fail();

  // The open containers' child arrays and kinds (kept apart from the nodes so every access here
  // sees one shape).
  const childLists: MarkdownNode[][] = [];
  const kinds: number[] = [];
  let root: MarkdownDocument | null = null;
  let i = 0;
  while (i < n) {
    const kind = words[i];
    if (kind === EKind.End) {
      if (kinds.length === 0) fail();
      childLists.pop();
      kinds.pop();
      i += 1;
      continue;
    }
    const fieldWords = FIELD_WORDS[kind];
    if (fieldWords === undefined || fieldWords < 0 || i + HEADER_WORDS + fieldWords > n) fail();
    const start = words[i + 1];
    const end = words[i + 2];
    if (start > end) fail();
    const f = i + HEADER_WORDS;
    let node: MarkdownNode;
    switch (kind) {
      case EKind.Document:
        node = { type: 'Document', start, end, children: [] };
        break;
      case EKind.Paragraph:
        node = { type: 'Paragraph', start, end, children: [] };
        break;
      case EKind.Heading: {
        const level = words[f];
        if (level < 1 || level > 6) fail();
        node = { type: 'Heading', start, end, level, children: [] };
        break;
      }
      case EKind.Blockquote:
        node = { type: 'Blockquote', start, end, children: [] };
        break;
      case EKind.UnorderedList: {
        const marker = String.fromCharCode(words[f + 1]);
        if (marker !== '-' && marker !== '*' && marker !== '+') fail();
        node = { type: 'UnorderedList', start, end, isTight: words[f] !== 0, marker, children: [] };
        break;
      }
      case EKind.OrderedList: {
        const delimiter = String.fromCharCode(words[f + 2]);
        if (delimiter !== '.' && delimiter !== ')') fail();
        node = {
          type: 'OrderedList',
          start,
          end,
          isTight: words[f] !== 0,
          startNumber: words[f + 1],
          delimiter,
          children: [],
        };
        break;
      }
      case EKind.ListItem: {
        const task = words[f];
        if (task > 2) fail();
        node = {
          type: 'ListItem',
          start,
          end,
          isTask: task !== 0,
          taskChecked: task === 2,
          taskMarkOffset: task !== 0 ? words[f + 1] : -1,
          children: [],
        };
        break;
      }
      case EKind.CodeBlock:
        node = {
          type: 'CodeBlock',
          start,
          end,
          language: str(f + 1),
          isFenced: words[f] !== 0,
          value: str(f + 3),
        };
        break;
      case EKind.ThematicBreak:
        node = { type: 'ThematicBreak', start, end };
        break;
      case EKind.Table:
        node = { type: 'Table', start, end, columnCount: words[f], children: [] };
        break;
      case EKind.TableHead:
        node = { type: 'TableHead', start, end, children: [] };
        break;
      case EKind.TableBody:
        node = { type: 'TableBody', start, end, children: [] };
        break;
      case EKind.TableRow:
        node = { type: 'TableRow', start, end, children: [] };
        break;
      case EKind.TableHeaderCell:
        node = { type: 'TableHeaderCell', start, end, align: align(f), children: [] };
        break;
      case EKind.TableCell:
        node = { type: 'TableCell', start, end, align: align(f), children: [] };
        break;
      case EKind.Text:
        node = { type: 'Text', start, end, value: str(f) };
        break;
      case EKind.LineBreak:
        node = { type: 'LineBreak', start, end };
        break;
      case EKind.Strong:
        node = { type: 'Strong', start, end, children: [] };
        break;
      case EKind.Emphasis:
        node = { type: 'Emphasis', start, end, children: [] };
        break;
      case EKind.Strikethrough:
        node = { type: 'Strikethrough', start, end, children: [] };
        break;
      case EKind.Underline:
        node = { type: 'Underline', start, end, children: [] };
        break;
      case EKind.Code:
        node = { type: 'Code', start, end, value: str(f) };
        break;
      case EKind.Link:
        node = { type: 'Link', start, end, url: str(f), title: str(f + 2), children: [] };
        break;
      case EKind.Image:
        node = { type: 'Image', start, end, url: str(f), title: str(f + 2), alt: str(f + 4) };
        break;
      case EKind.LatexMathInline:
        node = { type: 'LatexMathInline', start, end, value: str(f) };
        break;
      case EKind.LatexMathDisplay:
        node = { type: 'LatexMathDisplay', start, end, value: str(f) };
        break;
      default:
        fail();
    }
    i = f + fieldWords;

    const depth = kinds.length;
    if (depth === 0) {
      if (node.type !== 'Document' || root !== null) fail();
      root = node;
    } else {
      if ((ALLOWED_CHILDREN[kinds[depth - 1]] & (1 << kind)) === 0) fail();
      childLists[depth - 1].push(node);
    }
    if (IS_CONTAINER[kind] === 1) {
      childLists.push((node as MarkdownParent).children as MarkdownNode[]);
      kinds.push(kind);
    }
  }
  if (root === null || kinds.length !== 0) fail();
  return root;
}
