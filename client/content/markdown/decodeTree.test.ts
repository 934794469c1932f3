import { readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { decodeTree } from './decodeTree.ts';
import {
  BUILDER_STRICT_DOLLAR_MATH,
  EKind,
  ENCODING_VERSION,
  EBuildStatus,
  KIND_LAYOUT,
  SOURCE_SLICE,
} from './encoding.ts';
import { INVALID_AST_MESSAGE, MarkdownParseError } from './errors.ts';
import { MARKDOWN_DIR } from './testing/nativeBuild.ts';

const {
  Document: DOC,
  Paragraph: P,
  Text: T,
  End: E,
  Heading: H,
  ListItem: LI,
  Table,
  Strong,
} = EKind;

describe('decodeTree', () => {
  it('builds the tree from words, the string table and slices of the source', () => {
    // prettier-ignore
    const words = Uint32Array.from([
      DOC, 0, 5,
      H, 0, 5, 2,
      T, 0, 2, 0, 2, // "hi" from the table
      Strong, 3, 5,
      T, 3, 5, SOURCE_SLICE + 3, 3, // "bye" sliced from the source
      E, E, E,
    ]);
    expect(decodeTree(words, 'hi', 'hi bye')).toEqual({
      type: 'Document',
      start: 0,
      end: 5,
      children: [
        {
          type: 'Heading',
          start: 0,
          end: 5,
          level: 2,
          children: [
            { type: 'Text', start: 0, end: 2, value: 'hi' },
            {
              type: 'Strong',
              start: 3,
              end: 5,
              children: [{ type: 'Text', start: 3, end: 5, value: 'bye' }],
            },
          ],
        },
      ],
    });
  });

  // Whatever the module hands back, a malformed tree is refused with the one error text rather
  // than half-decoded or thrown as something else.
  it.each([
    ['no words', []],
    ['an unknown kind', [DOC, 0, 0, 19, 0, 0, E]],
    ['a container left open', [DOC, 0, 0, P, 0, 0, E]],
    ['a stray End', [DOC, 0, 0, E, E]],
    ['a second root', [DOC, 0, 0, E, DOC, 0, 0, E]],
    ['a root that is not a Document', [P, 0, 0, E]],
    ['a Document inside a Document', [DOC, 0, 0, DOC, 0, 0, E, E]],
    ['an inline directly in the Document', [DOC, 0, 0, T, 0, 0, 0, 0, E]],
    ['a block inside a paragraph', [DOC, 0, 0, P, 0, 0, Table, 0, 0, 1, E, E, E]],
    ['a list item outside a list', [DOC, 0, 0, LI, 0, 0, 0, 0, E, E]],
    ['a string past the table', [DOC, 0, 0, P, 0, 0, T, 0, 0, 2, 9, E, E]],
    ['a slice past the source', [DOC, 0, 0, P, 0, 0, T, 0, 0, SOURCE_SLICE + 4, 3, E, E]],
    ['a record cut short', [DOC, 0, 0, P, 0, 0, T, 0, 0, 0]],
    ['a heading level of 7', [DOC, 0, 0, H, 0, 0, 7, E, E]],
    ['a range running backwards', [DOC, 5, 1, E]],
    [
      'an unknown alignment',
      [
        DOC,
        0,
        0,
        Table,
        0,
        0,
        1,
        EKind.TableHead,
        0,
        0,
        EKind.TableRow,
        0,
        0,
        EKind.TableHeaderCell,
        0,
        0,
        9,
        E,
        E,
        E,
        E,
        E,
      ],
    ],
  ])('refuses %s', (_label, words) => {
    let error: unknown;
    try {
      decodeTree(Uint32Array.from(words), 'abc', 'source');
    } catch (e) {
      error = e;
    }
    expect(error).toBeInstanceOf(MarkdownParseError);
    expect((error as Error).message).toBe(INVALID_AST_MESSAGE);
  });
});

// The client and the module must agree on every number of the encoding.
describe('the encoding', () => {
  const header = readFileSync(path.join(MARKDOWN_DIR, 'native/encoding.h'), 'utf8');
  const constant = (name: string) =>
    Number(new RegExp(`${name} = ([0-9a-fx]+|1u << 31)`).exec(header)?.[1]);

  it('has the same version, options and statuses in C++ and TypeScript', () => {
    expect(constant('kEncodingVersion')).toBe(ENCODING_VERSION);
    expect(header).toContain('kStrictDollarMath = 1u << 31');
    expect(constant('kSourceSlice')).toBe(SOURCE_SLICE);
    expect(BUILDER_STRICT_DOLLAR_MATH).toBe(2 ** 31);
    const statusBlock = /enum class Status[^{]*\{([^}]*)\}/.exec(header)![1];
    const statuses = Object.fromEntries(
      [...statusBlock.matchAll(/(\w+) = (\d+)/g)].map((m) => [m[1], Number(m[2])]),
    );
    expect(statuses).toEqual(EBuildStatus);
  });

  it('has the same kinds and layouts in C++ and TypeScript', () => {
    const kindBlock = /enum class Kind[^{]*\{([^}]*)\}/.exec(header)![1];
    const kinds = Object.fromEntries(
      [...kindBlock.matchAll(/(\w+) = (\d+)/g)].map((m) => [m[1], Number(m[2])]),
    );
    expect(kinds).toEqual(EKind);
    const layouts = [...header.matchAll(/set\(Kind::(\w+), (true|false), (\d+)\);/g)].map((m) => [
      m[1],
      { leaf: m[2] === 'true', fieldWords: Number(m[3]) },
    ]);
    expect(layouts.length).toBe(Object.keys(EKind).length - 1);
    for (const [name, layout] of layouts) {
      expect(KIND_LAYOUT[EKind[name as keyof typeof EKind]], String(name)).toEqual(layout);
    }
  });
});
