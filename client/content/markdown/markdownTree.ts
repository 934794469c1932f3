/**
 * The Markdown element tree that `parseMarkdown` returns. Every node has a `type` naming its kind
 * and a source range `start`..`end`: JavaScript string indices into the parsed text covering the
 * node's own text (markers such as `**` or `# ` lie outside it unless they are text). A node with
 * no text of its own (a thematic break, an empty cell) has an empty range at the end of the
 * content before it. A parent's range covers its children's; ranges never run backwards in
 * document order.
 *
 * Text is exactly what md4c reports: entities decoded, backslash escapes resolved, soft line
 * breaks kept as "\n" inside `Text`, nothing else rewritten. Mention and citation links (written
 * as ordinary Markdown links by the message preprocessing) come through as `Link` nodes with their
 * `url` untouched, and bracketed citation numbers or "@name" texts stay in `Text` as written.
 */

export interface NodeRange {
  /** First source index of the node's text. */
  start: number;
  /** One past the last source index of the node's text. */
  end: number;
}

export type MarkdownAlign = 'default' | 'left' | 'center' | 'right';

// ---- Blocks ---------------------------------------------------------------------------------

export interface MarkdownDocument extends NodeRange {
  type: 'Document';
  children: MarkdownBlock[];
}

export interface MarkdownParagraph extends NodeRange {
  type: 'Paragraph';
  children: MarkdownInline[];
}

export interface MarkdownHeading extends NodeRange {
  type: 'Heading';
  /** 1 to 6. */
  level: number;
  children: MarkdownInline[];
}

export interface MarkdownBlockquote extends NodeRange {
  type: 'Blockquote';
  children: MarkdownBlock[];
}

export interface MarkdownUnorderedList extends NodeRange {
  type: 'UnorderedList';
  /** Tight lists have no blank lines between items: their item text is not wrapped in paragraphs. */
  isTight: boolean;
  /** The bullet written in the source. */
  marker: '-' | '*' | '+';
  children: MarkdownListItem[];
}

export interface MarkdownOrderedList extends NodeRange {
  type: 'OrderedList';
  isTight: boolean;
  /** Number of the first item. */
  startNumber: number;
  /** The character after the number in the source. */
  delimiter: '.' | ')';
  children: MarkdownListItem[];
}

export interface MarkdownListItem extends NodeRange {
  type: 'ListItem';
  /** A "[ ]" or "[x]" item of a task list. */
  isTask: boolean;
  taskChecked: boolean;
  /** Source index of the character between the task brackets (-1 when not a task). */
  taskMarkOffset: number;
  /**
   * Blocks, or in a tight list the item's text directly (inlines, possibly followed by a nested
   * list or other blocks).
   */
  children: Array<MarkdownBlock | MarkdownInline>;
}

export interface MarkdownCodeBlock extends NodeRange {
  type: 'CodeBlock';
  /** First word of a fence's info string; empty for an indented block or a bare fence. */
  language: string;
  /** Whether the block was fenced (``` or ~~~) rather than indented. */
  isFenced: boolean;
  /** The code, each line ending in "\n". */
  value: string;
}

export interface MarkdownThematicBreak extends NodeRange {
  type: 'ThematicBreak';
}

export interface MarkdownTable extends NodeRange {
  type: 'Table';
  columnCount: number;
  /** A TableHead, then a TableBody when the table has body rows. */
  children: Array<MarkdownTableHead | MarkdownTableBody>;
}

export interface MarkdownTableHead extends NodeRange {
  type: 'TableHead';
  children: MarkdownTableRow[];
}

export interface MarkdownTableBody extends NodeRange {
  type: 'TableBody';
  children: MarkdownTableRow[];
}

export interface MarkdownTableRow extends NodeRange {
  type: 'TableRow';
  children: Array<MarkdownTableHeaderCell | MarkdownTableCell>;
}

export interface MarkdownTableHeaderCell extends NodeRange {
  type: 'TableHeaderCell';
  align: MarkdownAlign;
  children: MarkdownInline[];
}

export interface MarkdownTableCell extends NodeRange {
  type: 'TableCell';
  align: MarkdownAlign;
  children: MarkdownInline[];
}

export type MarkdownBlock =
  | MarkdownParagraph
  | MarkdownHeading
  | MarkdownBlockquote
  | MarkdownUnorderedList
  | MarkdownOrderedList
  | MarkdownCodeBlock
  | MarkdownThematicBreak
  | MarkdownTable;

// ---- Inlines --------------------------------------------------------------------------------

export interface MarkdownText extends NodeRange {
  type: 'Text';
  value: string;
}

/** A hard line break (two trailing spaces or a backslash at the end of a line). */
export interface MarkdownLineBreak extends NodeRange {
  type: 'LineBreak';
}

export interface MarkdownStrong extends NodeRange {
  type: 'Strong';
  children: MarkdownInline[];
}

export interface MarkdownEmphasis extends NodeRange {
  type: 'Emphasis';
  children: MarkdownInline[];
}

export interface MarkdownStrikethrough extends NodeRange {
  type: 'Strikethrough';
  children: MarkdownInline[];
}

/** Only with the `underline` option, where "_x_" underlines instead of emphasising. */
export interface MarkdownUnderline extends NodeRange {
  type: 'Underline';
  children: MarkdownInline[];
}

/** An inline code span. */
export interface MarkdownCode extends NodeRange {
  type: 'Code';
  value: string;
}

export interface MarkdownLink extends NodeRange {
  type: 'Link';
  /**
   * The destination as written (escapes and entities resolved, nothing percent-encoded or
   * checked): any scheme may appear, so a renderer decides what it opens. Bare "www." autolinks
   * get "http://", bare e-mail addresses "mailto:".
   */
  url: string;
  /** Empty when the link has no title. */
  title: string;
  children: MarkdownInline[];
}

export interface MarkdownImage extends NodeRange {
  type: 'Image';
  url: string;
  title: string;
  /** The image description as plain text (nested formatting flattened). */
  alt: string;
}

/** "$…$". */
export interface MarkdownLatexMathInline extends NodeRange {
  type: 'LatexMathInline';
  /** The formula between the dollar signs. */
  value: string;
}

/** "$$…$$". */
export interface MarkdownLatexMathDisplay extends NodeRange {
  type: 'LatexMathDisplay';
  value: string;
}

export type MarkdownInline =
  | MarkdownText
  | MarkdownLineBreak
  | MarkdownStrong
  | MarkdownEmphasis
  | MarkdownStrikethrough
  | MarkdownUnderline
  | MarkdownCode
  | MarkdownLink
  | MarkdownImage
  | MarkdownLatexMathInline
  | MarkdownLatexMathDisplay;

export type MarkdownNode =
  | MarkdownDocument
  | MarkdownBlock
  | MarkdownListItem
  | MarkdownTableHead
  | MarkdownTableBody
  | MarkdownTableRow
  | MarkdownTableHeaderCell
  | MarkdownTableCell
  | MarkdownInline;

export type MarkdownNodeType = MarkdownNode['type'];

/** Nodes that hold other nodes. */
export type MarkdownParent = Extract<MarkdownNode, { children: unknown[] }>;

export function hasChildren(node: MarkdownNode): node is MarkdownParent {
  return 'children' in node;
}

/**
 * Writes a tree as text: `open` for each node on the way down, `close` after its children.
 * Iterative, so even the deepest nesting md4c produces (tens of thousands of levels) is safe.
 */
export function writeTree(
  tree: MarkdownNode,
  open: (node: MarkdownNode) => string,
  close: (node: MarkdownNode) => string,
): string {
  let out = '';
  const stack: Array<{ node: MarkdownNode; closing: boolean }> = [{ node: tree, closing: false }];
  while (stack.length > 0) {
    const { node, closing } = stack.pop()!;
    if (closing) {
      out += close(node);
      continue;
    }
    out += open(node);
    if ('children' in node) {
      stack.push({ node, closing: true });
      for (let i = node.children.length - 1; i >= 0; i--) {
        stack.push({ node: node.children[i], closing: false });
      }
    }
  }
  return out;
}
