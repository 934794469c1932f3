import fc from 'fast-check';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { MENTION_RE, removeMentions } from './mentions.ts';
import { removeMarkdown, removeMarkdownAndMentions } from './removeMarkdown.ts';
import { MARKDOWN_DIR } from './testing/nativeBuild.ts';
import { PATHOLOGICAL_INPUTS } from './testing/pathologicalInputs.ts';

describe('removeMarkdown', () => {
  it.each([
    ['# Title ##', 'Title'],
    ['Setext\n===\n\nbody', 'Setext\n\nbody'],
    [
      '**bold**, __strong__, *em*, _em_, ***both***, ~~gone~~ and ~one~',
      'bold, strong, em, em, both, gone and one',
    ],
    ['snake_case_name and 2 * 3 * 4 stay', 'snake_case_name and 2 * 3 * 4 stay'],
    ['intra*word*', 'intraword'],
    ['- one\n* two\n+ three\n1. four\n2) five', 'one\ntwo\nthree\nfour\nfive'],
    ['- [x] done\n- [ ] todo', 'done\ntodo'],
    ['  - nested', '  nested'],
    ['> quoted\n> > twice', 'quoted\ntwice'],
    ['[text](https://a.test "t") and ![alt text](/img.png)', 'text and alt text'],
    ['[![badge](b.svg)](https://a.test)', 'badge'],
    ['[ref link][r] and [r]\n\n[r]: https://a.test', 'ref link and r'],
    ['[not a link] and [x] stay', '[not a link] and [x] stay'],
    ['see <https://a.test/x_y_z> or <a@b.test>', 'see https://a.test/x_y_z or a@b.test'],
    ['`*code*` and ``a ` b``', '*code* and a ` b'],
    ['```js\nconst x = **1**;\n```\nafter', 'const x = **1**;\nafter'],
    ['~~~\n# not a heading\n~~~', '# not a heading'],
    ['above\n\n---\n\nbelow', 'above\n\nbelow'],
    ['| A | B |\n|---|:-:|\n| **1** | 2 |', 'A\tB\n1\t2'],
    ['\\*not em\\* and a\\_b', '*not em* and a_b'],
    ['&amp; &lt;b&gt; &#x1F600; &copy;', '& <b> 😀 &copy;'],
    ['Price $5 and $x^2$ stay', 'Price $5 and $x^2$ stay'],
    ['[\\[1\\]](https://a.test/?__vx_citation=1)', '[1]'],
  ])('%j', (markdown, plain) => {
    expect(removeMarkdown(markdown)).toBe(plain);
  });

  it('leaves mentions exactly as written, wherever they are', () => {
    const text =
      '**Hi {@}[Ann_B](user_1)**, see {+}[Q2 (final).pdf](/Reports/Q2 (final).pdf) and `{/}[Drive](c1)`';
    expect(removeMarkdown(text)).toBe(
      'Hi {@}[Ann_B](user_1), see {+}[Q2 (final).pdf](/Reports/Q2 (final).pdf) and {/}[Drive](c1)',
    );
    expect(removeMarkdownAndMentions(text)).toBe('Hi @Ann_B, see +Q2 (final).pdf and /Drive');
  });

  it('keeps any mention intact in arbitrary text', () => {
    const mention = fc
      .tuple(
        fc.constantFrom('@', '+', '/'),
        fc.stringMatching(/^[\w .*_~-]{1,12}$/),
        fc.stringMatching(/^[\w/.-]{1,12}$/),
      )
      .map(([t, label, target]) => `{${t}}[${label}](${target})`);
    // No parentheses: a mention written inside a link's destination is rightly not shown.
    const noise = fc.stringMatching(/^[\w *_~`[\]#>|\n-]{0,20}$/);
    fc.assert(
      fc.property(fc.array(fc.tuple(noise, mention), { maxLength: 5 }), noise, (parts, tail) => {
        const text = parts.map(([n, m]) => n + m).join('') + tail;
        const plain = removeMarkdown(text);
        for (const [, m] of parts) {
          // A code span may swallow the mention's neighbours; a fence's info string is not shown.
          if (text.includes('`') || text.includes('~~~')) continue;
          expect(plain).toContain(m);
        }
      }),
    );
  }, 30_000);

  // Each pass is a single scan: crafted text costs about what ordinary text of the same length
  // does (the limit is relative, measured in the same run, so a loaded machine moves both).
  describe('on crafted text', () => {
    let msPerChar = 0;
    beforeAll(() => {
      const answer = readFileSync(
        path.join(MARKDOWN_DIR, 'testing/fixtures/agent-answer.md'),
        'utf8',
      );
      const ordinary = answer.repeat(Math.ceil(1_000_000 / answer.length));
      removeMarkdown(ordinary);
      const began = performance.now();
      removeMarkdown(ordinary);
      msPerChar = (performance.now() - began) / ordinary.length;
    }, 60_000);

    it.each(PATHOLOGICAL_INPUTS)(
      'strips $name in linear time',
      ({ markdown }) => {
        const limit = Math.max(2000, 60 * msPerChar * markdown.length);
        const began = performance.now();
        removeMarkdown(markdown);
        expect(performance.now() - began, `limit ${limit.toFixed(0)} ms`).toBeLessThan(limit);
      },
      60_000,
    );
  });
});

describe('removeMentions', () => {
  it.each([
    ['{@}[Ann](user_1) hi', '@Ann hi'],
    ['{+}[report.pdf](/a/b (1).pdf)', '+report.pdf'],
    ['{/}[Drive](conn_9)', '/Drive'],
    ['{@}[Ann \\[PM\\]](u2)', '@Ann [PM]'],
    ['{x}[Ann](u) and {@}[broken(u)', '{x}[Ann](u) and {@}[broken(u)'],
  ])('%j', (text, plain) => {
    expect(removeMentions(text)).toBe(plain);
  });

  it('matches in linear time on crafted text', () => {
    const began = performance.now();
    removeMentions('{@}['.repeat(50_000) + '{@}[a]('.repeat(50_000));
    expect(performance.now() - began).toBeLessThan(3000);
    expect(MENTION_RE.lastIndex).toBe(0);
  });
});
