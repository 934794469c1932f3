import { describe, expect, it } from 'vitest';
import { highlightText, highlightTextByTokens, type HighlightSegment } from './highlight';

// The matched pieces, in order.
const marked = (segments: HighlightSegment[]) => segments.filter((s) => s.match).map((s) => s.text);
const joined = (segments: HighlightSegment[]) => segments.map((s) => s.text).join('');

describe('highlightText', () => {
  it.each([
    // text, query, matched pieces
    ['Budget and budget', 'budget', ['Budget', 'budget']],
    ['call f(x) now', '(', ['(']],
    ['a * b ** c', '*', ['*', '*', '*']],
    ['price $5.00 [x]', '$5.00 [', ['$5.00 [']],
    ['İstanbul, İzmir', 'İ', ['İ', 'İ']],
    ['aaaa', 'aa', ['aa', 'aa']],
    ['nothing here', '  ', []],
  ])('%j with %j', (text, query, pieces) => {
    const segments = highlightText(text, query);
    expect(marked(segments)).toEqual(pieces);
    expect(joined(segments)).toBe(text);
  });

  it('keeps ranges on the original text after characters that lengthen when lower-cased', () => {
    // "İ" lower-cases to two code units; a search on a lower-cased copy would end one early.
    const segments = highlightText('İİ budget', 'budget');
    expect(segments).toEqual([
      { text: 'İİ ', match: false },
      { text: 'budget', match: true },
    ]);
  });
});

describe('highlightTextByTokens', () => {
  it('finds overlapping occurrences and merges ranges that overlap or touch', () => {
    expect(marked(highlightTextByTokens('aaa', ['aa']))).toEqual(['aaa']);
    expect(marked(highlightTextByTokens('foobar baz', ['foo', 'bar', 'az']))).toEqual([
      'foobar',
      'az',
    ]);
    expect(marked(highlightTextByTokens('x (y) *z*', ['(', '*', '']))).toEqual(['(', '*', '*']);
    expect(joined(highlightTextByTokens('😀😀 ok', ['😀', 'ok']))).toBe('😀😀 ok');
    expect(marked(highlightTextByTokens('😀😀 ok', ['😀']))).toEqual(['😀😀']);
  });
});
