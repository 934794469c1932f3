import { describe, expect, it } from 'vitest';
import type {
  MarkdownDocument,
  MarkdownImage,
  MarkdownLink,
  MarkdownListItem,
  MarkdownNode,
  MarkdownNodeType,
} from './markdownTree.ts';
import { BUILDER_STRICT_DOLLAR_MATH } from './encoding.ts';
import { markdownFlags, type ParseMarkdownOptions } from './parseMarkdown.ts';
import { newWasmParser } from './testing/nativeBuild.ts';

// The element tree as the renderer sees it, through the real WebAssembly module.

const parser = newWasmParser();
const parse = (text: string, options?: ParseMarkdownOptions) =>
  parser.parse(text, markdownFlags(options));

/** Every node in document order. */
function all(node: MarkdownNode): MarkdownNode[] {
  return [node, ...('children' in node ? node.children.flatMap(all) : [])];
}
const ofType = <T extends MarkdownNodeType>(tree: MarkdownDocument, type: T) =>
  all(tree).filter((n): n is Extract<MarkdownNode, { type: T }> => n.type === type);
const types = (tree: MarkdownDocument) => new Set(all(tree).map((n) => n.type));

describe('the element tree', () => {
  it('gives every kind its fields', () => {
    const text = [
      '# Title with **bold**',
      '',
      '> quoted *emphasis* and ~~gone~~',
      '',
      '3) third',
      '4) fourth',
      '',
      '- [x] done',
      '- [ ] open',
      '',
      '```ts extra words',
      'const a = 1;',
      '```',
      '',
      '    indented',
      '',
      '| L | C | R | D |',
      '|:--|:-:|--:|---|',
      '| a | b | c | d |',
      '',
      '***',
      '',
      'line one  ',
      'line two `code` [link](https://x.test "T") ![pic *of* ![nested](n.png)](p.png "P")',
    ].join('\n');
    const tree = parse(text);
    expect(tree.children.map((c) => c.type)).toEqual([
      'Heading',
      'Blockquote',
      'OrderedList',
      'UnorderedList',
      'CodeBlock',
      'CodeBlock',
      'Table',
      'ThematicBreak',
      'Paragraph',
    ]);
    expect(ofType(tree, 'Heading')[0].level).toBe(1);
    expect(ofType(tree, 'OrderedList')[0]).toMatchObject({
      startNumber: 3,
      delimiter: ')',
      isTight: true,
    });
    expect(ofType(tree, 'UnorderedList')[0]).toMatchObject({ marker: '-', isTight: true });
    expect(
      ofType(tree, 'ListItem')
        .slice(2)
        .map((li) => [li.isTask, li.taskChecked]),
    ).toEqual([
      [true, true],
      [true, false],
    ]);
    expect(ofType(tree, 'CodeBlock').map((c) => [c.language, c.isFenced, c.value])).toEqual([
      ['ts', true, 'const a = 1;\n'],
      ['', false, 'indented\n'],
    ]);
    expect(ofType(tree, 'TableHeaderCell').map((c) => c.align)).toEqual([
      'left',
      'center',
      'right',
      'default',
    ]);
    expect(ofType(tree, 'TableCell')).toHaveLength(4);
    expect(ofType(tree, 'Table')[0].columnCount).toBe(4);
    expect(ofType(tree, 'Strikethrough')).toHaveLength(1);
    expect(ofType(tree, 'LineBreak')).toHaveLength(1);
    expect(ofType(tree, 'Code')[0].value).toBe('code');
    expect(ofType(tree, 'Link')[0]).toMatchObject({ url: 'https://x.test', title: 'T' });
    // Alt text is flat: nested formatting and images give their text only.
    expect(ofType(tree, 'Image')).toEqual([
      expect.objectContaining<Partial<MarkdownImage>>({
        url: 'p.png',
        title: 'P',
        alt: 'pic of nested',
      }),
    ]);
  });

  it('keeps text as written: soft breaks, mentions and citations untouched, entities decoded', () => {
    const text =
      'Hi [@Ann](mention://user_1?type=user), see [\\[1\\]](citation://open?url=https%3A%2F%2Fa.test)\n' +
      'next line &amp; &copy; &#x1F600; &#0; &bogus; \\*not emphasis\\*';
    const tree = parse(text);
    const links = ofType(tree, 'Link');
    expect(links.map((l) => l.url)).toEqual([
      'mention://user_1?type=user',
      'citation://open?url=https%3A%2F%2Fa.test',
    ]);
    expect(links.map((l) => (l.children[0] as { value: string }).value)).toEqual(['@Ann', '[1]']);
    const paragraph = tree.children[0] as { children: MarkdownNode[] };
    expect(paragraph.children.at(-1)).toMatchObject({
      type: 'Text',
      value: '\nnext line & © 😀 \ufffd &bogus; *not emphasis*',
    });
  });

  it('never parses raw HTML: tags stay visible text', () => {
    const tree = parse(
      '<script>alert(1)</script>\n\n<b onclick="x()">bold</b> and <img src=x onerror=y>',
    );
    expect(types(tree)).toEqual(new Set(['Document', 'Paragraph', 'Text']));
    expect(
      ofType(tree, 'Text')
        .map((t) => t.value)
        .join(''),
    ).toContain('<script>alert(1)</script>');
    expect(
      ofType(tree, 'Text')
        .map((t) => t.value)
        .join(''),
    ).toContain('<img src=x onerror=y>');
  });

  it('reads TeX math only when asked, and "_" as underline only when asked', () => {
    const math = parse('Euler: $e^{i\\pi}+1=0$ and $$\\int_0^1 x\\,dx$$');
    expect(ofType(math, 'LatexMathInline').map((m) => m.value)).toEqual(['e^{i\\pi}+1=0']);
    expect(ofType(math, 'LatexMathDisplay').map((m) => m.value)).toEqual(['\\int_0^1 x\\,dx']);
    expect(types(parse('$x$', { latexMath: false }))).not.toContain('LatexMathInline');

    expect(types(parse('_x_'))).toContain('Emphasis');
    expect(types(parse('_x_', { underline: true }))).toContain('Underline');
  });

  // md4c pairs any two dollars, so "$5 and $10" would typeset "5 and ". A formula must open with
  // a non-space after its "$" and close with a non-space before its "$", not followed by a digit:
  // prices stay text, and the text around them is still parsed as Markdown.
  it.each([
    ['$5 and $10', []],
    ['It costs $5, or $10 with tax.', []],
    ['from $5 to $10 and $20, then $30', []],
    ['$1 $2 $3 $4 $5 $6 $7 $8 $9', []],
    ['$ 5 $', []],
    ['$x$5 is a price after a formula', []],
    ['$x+y$ is math', ['x+y']],
    ['I paid $5 and you $x+y$', ['x+y']],
    ['$5 for **bold** $10', []],
  ])('%j has the formulas %j', (text, formulas) => {
    const tree = parse(text);
    expect(ofType(tree, 'LatexMathInline').map((m) => m.value)).toEqual(formulas);
    if (formulas.length === 0) {
      const plain = all(tree)
        .filter((n) => n.type === 'Text')
        .map((t) => (t as { value: string }).value);
      expect(plain.join('')).toBe(text.replace(/\*\*/g, ''));
    }
  });

  it('applies the price rule only to messages: plain md4c pairs the dollars', () => {
    const tree = parser.parse('$5 and $10', markdownFlags() & ~BUILDER_STRICT_DOLLAR_MATH);
    expect(ofType(tree, 'LatexMathInline').map((m) => m.value)).toEqual(['5 and ']);
  });

  it('links bare URLs, www addresses and e-mail addresses', () => {
    const tree = parse('see https://a.test/x, www.b.test and c@d.test');
    expect(ofType(tree, 'Link').map((l: MarkdownLink) => l.url)).toEqual([
      'https://a.test/x',
      'http://www.b.test',
      'mailto:c@d.test',
    ]);
  });
});

describe('source ranges', () => {
  it.each([
    ['ASCII', 'Say **hello** to `them`'],
    ['accents and CJK', 'Ça **va très bien** 你好 `代码`'],
    ['astral characters', '😀😀 **🎉 party** and `🚀`'],
    ['a byte-order mark', '\ufeff**bold** text `x`'],
  ])('index the JavaScript string (%s)', (_label, text) => {
    const tree = parse(text);
    const strong = ofType(tree, 'Strong')[0];
    const inner = strong.children[0] as { value: string };
    expect(text.slice(strong.start, strong.end)).toBe(inner.value);
    const code = ofType(tree, 'Code')[0];
    expect(text.slice(code.start, code.end)).toBe(code.value);
    expect(tree.start).toBeLessThanOrEqual(strong.start);
    expect(tree.end).toBe(text.lastIndexOf('`'));
  });

  it('point at the task mark, and nest without running backwards', () => {
    const text = '- [ ] 第一\n- [x] second 😀\n\n---\n\nafter';
    const tree = parse(text);
    const items: MarkdownListItem[] = ofType(tree, 'ListItem');
    expect(items.map((li) => text[li.taskMarkOffset])).toEqual([' ', 'x']);
    let previous = 0;
    for (const node of all(tree)) {
      expect(node.start).toBeLessThanOrEqual(node.end);
      if ('children' in node) {
        for (const child of node.children) {
          expect(child.start).toBeGreaterThanOrEqual(node.start);
          expect(child.end).toBeLessThanOrEqual(node.end);
        }
      }
      if (node.type === 'Text') {
        expect(node.start).toBeGreaterThanOrEqual(previous);
        previous = node.end;
      }
    }
    const hr = ofType(tree, 'ThematicBreak')[0];
    expect(hr.start).toBe(hr.end);
  });
});
