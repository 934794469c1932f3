import fc from 'fast-check';
import { beforeAll, describe, expect, it } from 'vitest';
import { markdownTreeToHtml, type MarkdownDocument } from '../../markdown';
import { markdownFlags } from '../../markdown/markdownFlags';
import { newWasmParser } from '../../markdown/testing/nativeBuild';
import type { MarkdownWasmParser } from '../../markdown/wasmParser';
import { splitIndependentBlocks } from './independentBlocks';

let parser: MarkdownWasmParser;
beforeAll(() => {
  parser = newWasmParser();
});

// The blocks' HTML without the clipboard wrapper around them.
const html = (text: string) =>
  markdownTreeToHtml(parser.parse(text, markdownFlags()) as MarkdownDocument)
    .replace(/^<div[^>]*>/, '')
    .replace(/<\/div>$/, '');

describe('splitIndependentBlocks', () => {
  it.each<[string, string, number]>([
    ['paragraphs', 'one\n\ntwo\n\n\nthree', 3],
    ['a loose list with a following paragraph', '- a\n\n- b\n\n  more of b\n\nafter', 2],
    ['an ordered list', '1. a\n\n2. b\n\n10) c', 1],
    ['a quote over blank lines', '> a\n>\n> b\n\n> c\n\nd', 2],
    ['indented code', 'p\n\n    code\n\n    more\n\nq', 2],
    ['emphasis and math do not cross blank lines', '*a\n\nb* $x\n\ny$ **c**', 3],
    ['headings and breaks', '# H\n\n---\n\ntext\n===', 3],
    ['a trailing blank line', 'a\n\n', 1],
  ])('cuts %s where the parse is the same', (_name, text, runs) => {
    const parts = splitIndependentBlocks(text);
    expect(parts).toHaveLength(runs);
    expect(parts.join('')).toBe(text);
    expect(parts.map(html).join('')).toBe(html(text));
  });

  it('parses any mix of block kinds the same in runs as whole', () => {
    const line = fc.constantFrom(
      '', '', '  ', 'text *em', 'more** text', '- item', '* item', '1. one', '3) three', '  nested',
      '    code', '> quote', '>', '# Heading', '---', '===', '$$', 'x^2 $$', '$a', 'b$', '`co', 'de`',
      '[link](https://a.example)', '| a | b |', '\u200b', '<div>', 'term', ':   def',
    );
    fc.assert(
      fc.property(fc.array(line, { maxLength: 30 }), (lines) => {
        const text = lines.join('\n');
        expect(splitIndependentBlocks(text).map(html).join('')).toBe(html(text));
      }),
      { numRuns: 1500 },
    );
  });
});
