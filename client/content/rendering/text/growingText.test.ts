import { readFileSync } from 'node:fs';
import path from 'node:path';
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { prepareGrowingText, type GrowingText } from './growingText';
import { prepareMessageText } from './prepareMessageText';
import type { Segment } from './splitSegments';

const ANSWER = readFileSync(
  path.join(__dirname, '../../markdown/testing/fixtures/agent-answer.md'),
  'utf8',
);
const cite = (url: string) => `${url}?__vx_citation=1`;

// Blank lines that open or end a Markdown segment draw nothing; next to a code block or a table
// the whole text keeps one more or fewer of them.
const drawn = (segments: readonly Segment[]) =>
  segments.map((s) =>
    s.type === 'markdown' ? { ...s, content: s.content.replace(/^\n+|\n+$/g, '') } : s,
  );

/** Streams `text` in `steps` growing chunks; each chunk must prepare as the whole text does. */
function expectSameAsWhole(text: string, steps: number) {
  let kept: GrowingText | undefined;
  for (let n = 1; n <= steps; n++) {
    const chunk = text.slice(0, Math.ceil((n * text.length) / steps));
    const grown = prepareGrowingText(chunk, kept);
    kept = grown.kept;
    const whole = prepareMessageText(chunk, { isStreaming: true });
    expect(
      drawn(grown.prepared.segments),
      `chunk ${n}: ${JSON.stringify(chunk.slice(-40))}`,
    ).toEqual(drawn(whole.segments));
  }
  return kept;
}

describe('preparing a growing answer from its finished blocks', () => {
  it(
    'prepares every chunk of a long answer as the whole text, and keeps most of it',
    { timeout: 60_000 },
    () => {
      const kept = expectSameAsWhole(ANSWER, 250);
      expect(kept!.end).toBeGreaterThan(ANSWER.length * 0.9);
    },
  );

  it.each([
    ['a list across blank lines', '- one\n\n- two\n\n  more of two\n\nAfter the list.\n\nEnd'],
    ['display math with a blank line inside', 'A\n\n$$\nx = 1\n\ny = 2\n$$\n\nAfter.\n\nB'],
    ['a tag open across a blank line', 'A <span\n\ntitle="x">text</span>\n\nB\n\nC'],
    ['a fence open across blank lines', 'A\n\n```js\nlet a;\n\nlet b;\n\n```\n\nAfter\n\nB'],
    [
      'citations numbered across blocks',
      `See [1](${cite('https://a.example')}).\n\nThen [2](${cite('https://b.example')}) and [3](${cite('https://a.example')}).\n\nEnd`,
    ],
    ['a table after a paragraph', 'Intro\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nAfter\n\nEnd'],
    ['three newlines kept as a gap', 'One\n\n\n\nTwo\n\nThree'],
    ['an internal marker while streaming', 'Fact [src_0123456789abcdef].\n\nMore text\n\nEnd'],
  ])('handles %s', (_name, text) => {
    expectSameAsWhole(text, text.length);
  });

  it('prepares any text of block-level pieces as the whole text', () => {
    const piece = fc.constantFrom(
      '# Title',
      'Some *text* with `code`',
      '- item',
      '  indented',
      '1. first',
      '> quoted',
      '| a | b |\n|---|---|\n| 1 | 2 |',
      '```\ncode\n```',
      '```py',
      '$$',
      'x = 1',
      '<div>',
      '</div>',
      '<span',
      'a < b',
      '```sql\nWHERE a < 1\n```',
      `[1](${cite('https://a.example')})`,
      `[2](${cite('https://b.example')})`,
      '',
    );
    fc.assert(
      fc.property(
        fc.array(piece, { maxLength: 14 }),
        fc.integer({ min: 2, max: 12 }),
        (pieces, steps) => {
          expectSameAsWhole(pieces.join('\n\n'), steps);
        },
      ),
      {
        numRuns: 300,
        // A removed tag right after a closed code block once left a stray blank paragraph.
        examples: [[['> quoted', '# Title', '```\ncode\n```', '<div>', '- item'], 11]],
      },
    );
  });

  it('keeps the blocks after a "<" that cannot open a tag', () => {
    // A comparison in finished code or in prose leaves nothing open; the next chunk starts after it.
    for (const text of [
      'A\n\n```sql\nWHERE ts < 1\n```\n\nAfter the code.\n\nNext\n',
      'Shares below < 0.1 %.\n\nAfter.\n\nNext\n',
    ]) {
      const kept = expectSameAsWhole(text, text.length);
      expect(kept!.end, text).toBeGreaterThan(text.indexOf('After'));
    }
  });

  it('starts again when the text did not grow from what was kept', () => {
    const first = prepareGrowingText('One\n\nTwo\n\nThree', undefined);
    const other = prepareGrowingText('Else\n\nTwo', first.kept);
    expect(other.prepared.segments).toEqual(
      prepareMessageText('Else\n\nTwo', { isStreaming: true }).segments,
    );
  });
});
