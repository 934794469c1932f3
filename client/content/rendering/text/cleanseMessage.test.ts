import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { cleanseMessage, ZERO_WIDTH_SPACE as Z } from './cleanseMessage';
import { stripHtmlTags, stripHtmlTagsRepeatedly } from './stripHtmlTags';

const CITE = 'https://a.example/x?__vx_citation=1';

describe('cleanseMessage', () => {
  it.each<[string, string, string]>([
    ['one blank line between paragraphs stays', 'a\n\nb', 'a\n\nb'],
    ['two blank lines keep one empty paragraph', 'a\n\n\nb', `a\n\n${Z}\n\nb`],
    ['five blank lines keep one empty paragraph', 'a\n\n\n\n\n\nb', `a\n\n${Z}\n\nb`],
    ['a blank line holding spaces counts as blank', 'a\n  \n\t\nb', `a\n\n${Z}\n\nb`],
    ['blank lines inside a fence stay', '```\nx\n\n\n\ny\n```', '```\nx\n\n\n\ny\n```'],
    ['50 blanks become one space', `a${' '.repeat(50)}b`, 'a b'],
    ['49 blanks stay', `a${' '.repeat(49)}b`, `a${' '.repeat(49)}b`],
    ['long blank runs collapse inside code too', `\`\`\`\nx${'\t'.repeat(60)}y\n\`\`\``, '```\nx y\n```'],
    ['br in a table row becomes a middle dot', '| a<br>b | c |', '| a · b | c |'],
    ['br with spaces and slash, any case', '| a  <BR />  b |', '| a · b |'],
    ['br elsewhere becomes a paragraph break', 'a<br>b', 'a\n\nb'],
    ['br before a newline takes the newline', 'a<br/>\nb', 'a\n\nb'],
    ['br inside inline code stays', '| `a<br>b` | c |', '| `a<br>b` | c |'],
    ['br inside a fence stays', '```html\n<br>\n```', '```html\n<br>\n```'],
    ['known tags are removed, their text stays', '<div class="x">Hi <b>there</b></div>', 'Hi there'],
    ['script content stays visible as text', '<script>alert(1)</script>', 'alert(1)'],
    ['nested tag fragments are removed as repeated removal would', '<di<div>v>x', 'x'],
    ['other tag-like text stays', 'a <T> b <3 <user@example.com> <abc>', 'a <T> b <3 <user@example.com> <abc>'],
    ['a name must end at the tag name', '<a-b> <bold>', '<a-b> <bold>'],
    ['inline code keeps its tags', 'use `<div>` here', 'use `<div>` here'],
    ['adjacent citations join', `[1](${CITE}) \n [2](${CITE}2)`, `[1](${CITE})[2](${CITE}2)`],
    ['an ordinary link keeps its space', '[a](https://a.example) [b](https://b.example)', '[a](https://a.example) [b](https://b.example)'],
  ])('%s', (_name, input, expected) => {
    expect(cleanseMessage(input)).toBe(expected);
  });
});

describe('stripHtmlTags', () => {
  const piece = fc.constantFrom(
    '<', '>', '/', ' ', 'div', 'DIV', 'b', 'br', 'x', 'a', '<b>', '</p>', '<br/>', '"', '=', 'h1', 'h7', '\n',
  );
  it('gives the same text as removing tags until nothing changes', () => {
    fc.assert(
      fc.property(fc.array(piece, { maxLength: 40 }), (pieces) => {
        const text = pieces.join('');
        expect(stripHtmlTags(text)).toBe(stripHtmlTagsRepeatedly(text));
      }),
      { numRuns: 3000 },
    );
  });

  it('unwinds deeply nested fragments completely', () => {
    // Removal until nothing changes needs one pass over the whole text per level here.
    const depth = 20_000;
    const nested = '<di'.repeat(depth) + '<div>' + 'v>'.repeat(depth) + 'x';
    expect(stripHtmlTags(nested)).toBe('x');
  });
});
