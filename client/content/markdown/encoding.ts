/**
 * The flat tree the WebAssembly tree builder writes (native/encoding.h is the other half; a test
 * compares the two). Words are 32-bit: a node is kind, start, end, then its fields; a container's
 * children follow and one END word closes it; a leaf has no END. A string field is two words,
 * offset and length in UTF-16 units into the decoded string table or, for most text, into the
 * parsed text itself (SOURCE_SLICE).
 */

export const ENCODING_VERSION = 2;

export const EKind = {
  End: 0,
  Document: 1,
  Paragraph: 2,
  Heading: 3,
  Blockquote: 4,
  UnorderedList: 5,
  OrderedList: 6,
  ListItem: 7,
  CodeBlock: 8,
  ThematicBreak: 9,
  Table: 10,
  TableHead: 11,
  TableBody: 12,
  TableRow: 13,
  TableHeaderCell: 14,
  TableCell: 15,
  Text: 20,
  LineBreak: 21,
  Strong: 22,
  Emphasis: 23,
  Strikethrough: 24,
  Underline: 25,
  Code: 26,
  Link: 27,
  Image: 28,
  LatexMathInline: 29,
  LatexMathDisplay: 30,
} as const;

/** Words after kind, start and end, and whether the kind is a leaf; indexed by kind number. */
export const KIND_LAYOUT: ReadonlyArray<{ fieldWords: number; leaf: boolean } | undefined> =
  (() => {
    const t: Array<{ fieldWords: number; leaf: boolean } | undefined> = [];
    const set = (kind: number, leaf: boolean, fieldWords: number) => {
      t[kind] = { leaf, fieldWords };
    };
    set(EKind.Document, false, 0);
    set(EKind.Paragraph, false, 0);
    set(EKind.Heading, false, 1);
    set(EKind.Blockquote, false, 0);
    set(EKind.UnorderedList, false, 2);
    set(EKind.OrderedList, false, 3);
    set(EKind.ListItem, false, 2);
    set(EKind.CodeBlock, true, 5);
    set(EKind.ThematicBreak, true, 0);
    set(EKind.Table, false, 1);
    set(EKind.TableHead, false, 0);
    set(EKind.TableBody, false, 0);
    set(EKind.TableRow, false, 0);
    set(EKind.TableHeaderCell, false, 1);
    set(EKind.TableCell, false, 1);
    set(EKind.Text, true, 2);
    set(EKind.LineBreak, true, 0);
    set(EKind.Strong, false, 0);
    set(EKind.Emphasis, false, 0);
    set(EKind.Strikethrough, false, 0);
    set(EKind.Underline, false, 0);
    set(EKind.Code, true, 2);
    set(EKind.Link, false, 4);
    set(EKind.Image, true, 6);
    set(EKind.LatexMathInline, true, 2);
    set(EKind.LatexMathDisplay, true, 2);
    return t;
  })();

export const HEADER_WORDS = 3;

/**
 * A string whose offset word has this bit is a slice of the parsed text itself (offset without
 * the bit, and length, in UTF-16 units), not a string of the table.
 */
export const SOURCE_SLICE = 0x80000000;

/** What one build call reports. */
export const EBuildStatus = {
  Ok: 0,
  InvalidUtf8: 1,
  TooLarge: 2,
  ParserFailed: 3,
} as const;

/** md4c option bits (md4c.h). */
export const MD_FLAG = {
  PermissiveAtxHeaders: 0x0002,
  PermissiveUrlAutolinks: 0x0004,
  PermissiveEmailAutolinks: 0x0008,
  NoIndentedCodeBlocks: 0x0010,
  NoHtmlBlocks: 0x0020,
  NoHtmlSpans: 0x0040,
  Tables: 0x0100,
  Strikethrough: 0x0200,
  PermissiveWwwAutolinks: 0x0400,
  TaskLists: 0x0800,
  LatexMathSpans: 0x1000,
  WikiLinks: 0x2000,
  Underline: 0x4000,
} as const;

/**
 * A tree-builder option above md4c's bits: "$" math must open before a non-space and close after
 * one, not followed by a digit, so prices such as "$5 and $10" stay text (native/encoding.h).
 */
export const BUILDER_STRICT_DOLLAR_MATH = 0x80000000;

export const MD_FLAG_NO_HTML = MD_FLAG.NoHtmlBlocks | MD_FLAG.NoHtmlSpans;
export const MD_FLAG_PERMISSIVE_AUTOLINKS =
  MD_FLAG.PermissiveUrlAutolinks |
  MD_FLAG.PermissiveEmailAutolinks |
  MD_FLAG.PermissiveWwwAutolinks;
/** GitHub flavour: tables, strikethrough, task lists and bare URL, www and e-mail autolinks. */
export const MD_DIALECT_GITHUB =
  MD_FLAG_PERMISSIVE_AUTOLINKS | MD_FLAG.Tables | MD_FLAG.Strikethrough | MD_FLAG.TaskLists;
