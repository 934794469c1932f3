import { describe, expect, it } from 'vitest';
import {
  citationDisplayUrl,
  citationKey,
  citationLinkUrl,
  isCitationUrl,
  removeInternalMarkers,
} from './citations';
import { mentionUrl, parseMentionUrl } from './mentionLinks';
import { spaceDisplayMath } from './preprocessMarkdown';
import { collectCitationNumbering, prepareMessageText } from './prepareMessageText';
import { repairFences } from './repairFences';
import { splitSegments, type Segment } from './splitSegments';

const cite = (url: string) => {
  const [base, hash] = url.split('#');
  return `${base}${base!.includes('?') ? '&' : '?'}__vx_citation=1${hash ? `#${hash}` : ''}`;
};
const A = 'https://a.example/page';
const B = 'https://b.example/other';
const shown = (url: string, n: number) => `[\\[${n}\\]](${citationLinkUrl(url)})`;

describe('splitSegments', () => {
  it.each<[string, string, Segment[]]>([
    ['plain text is one segment', 'hello **there**', [{ type: 'markdown', content: 'hello **there**' }]],
    [
      'code between text, language trimmed',
      'before\n```  Python \nx = 1\n```\nafter',
      [
        { type: 'markdown', content: 'before\n' },
        { type: 'code', content: 'x = 1', language: 'Python', closed: true },
        { type: 'markdown', content: 'after' },
      ],
    ],
    [
      'an unclosed fence runs to the end',
      'a\n~~~\nline 1\nline 2',
      [
        { type: 'markdown', content: 'a\n' },
        { type: 'code', content: 'line 1\nline 2', language: '', closed: false },
      ],
    ],
    [
      'a longer fence is closed only by as many fence characters',
      '````\n```\ninner\n```\n````',
      [{ type: 'code', content: '```\ninner\n```', language: '', closed: true }],
    ],
    [
      'a table with its body rows',
      'intro\n| a | b |\n|:--|--:|\n| 1 | 2 |\n| 3 | 4 |\nafter',
      [
        { type: 'markdown', content: 'intro\n' },
        { type: 'table', content: '| a | b |\n|:--|--:|\n| 1 | 2 |\n| 3 | 4 |', rawContent: '| a | b |\n|:--|--:|\n| 1 | 2 |\n| 3 | 4 |' },
        { type: 'markdown', content: '\nafter' },
      ],
    ],
    [
      'a header and delimiter without a body row is not a table',
      '| a |\n|---|\ntext',
      [{ type: 'markdown', content: '| a |\n|---|\ntext' }],
    ],
    [
      'a table inside a fence stays code',
      '```\n| a |\n|---|\n| 1 |\n```',
      [{ type: 'code', content: '| a |\n|---|\n| 1 |', language: '', closed: true }],
    ],
    ['whitespace between pieces is dropped', '```\nx\n```\n\n   \n```\ny\n```', [
      { type: 'code', content: 'x', language: '', closed: true },
      { type: 'code', content: 'y', language: '', closed: true },
    ]],
  ])('%s', (_name, text, expected) => {
    expect(splitSegments(text)).toEqual(expected);
  });
});

describe('repairFences', () => {
  it.each<[string, string, string]>([
    ['citations after a closing fence move below it', `\`\`\`js\nx\n\`\`\` [1](${cite(A)}) [2](${cite(B)})`, `\`\`\`js\nx\n\`\`\`\n[1](${cite(A)}) [2](${cite(B)})`],
    ['reference markers after a closing fence move below it', '```\nx\n```[ref:1] [ref:2]\nafter', '```\nx\n```\n[ref:1] [ref:2]\nafter'],
    ['a language word after an opening fence stays', '```python\nx\n```', '```python\nx\n```'],
    ['an ordinary link after a closing fence stays', '```\nx\n``` [a](https://a.example)', '```\nx\n``` [a](https://a.example)'],
    ['text mixing citations and words stays', `\`\`\`\nx\n\`\`\` see [1](${cite(A)})`, `\`\`\`\nx\n\`\`\` see [1](${cite(A)})`],
  ])('%s', (_name, text, expected) => {
    expect(repairFences(text)).toBe(expected);
  });

  it('lets the moved citations render after the code', () => {
    const { segments } = prepareMessageText(`\`\`\`js\nx\n\`\`\` [1](${cite(A)})`);
    expect(segments).toEqual([
      { type: 'code', content: 'x', language: 'js', closed: true },
      { type: 'markdown', content: shown(A, 1) },
    ]);
  });
});

describe('citations', () => {
  it.each<[string, boolean]>([
    [cite(A), true],
    [A, false],
    ['not a url __vx_citation=2', true],
    ['not a url', false],
  ])('isCitationUrl(%s) is %s', (url, expected) => {
    expect(isCitationUrl(url, '')).toBe(expected);
  });

  it('recognises grounding redirects only on the configured host', () => {
    const redirect = 'https://grounding.example/grounding-api-redirect/abc';
    expect(isCitationUrl(redirect, 'grounding.example')).toBe(true);
    expect(isCitationUrl(redirect, '')).toBe(false);
    expect(isCitationUrl('https://grounding.example/other', 'grounding.example')).toBe(false);
  });

  it.each<[string, string, string]>([
    ['https://A.example/P?__vx_citation=3#frag', 'https://a.example/p', 'https://A.example/P#frag'],
    ['https://a.example/p?__vx_citation=1&q=2', 'https://a.example/p?q=2', 'https://a.example/p?q=2'],
    ['https://a.example/p?q=2&__vx_citation=1', 'https://a.example/p?q=2', 'https://a.example/p?q=2'],
  ])('key and shown address of %s', (url, key, display) => {
    expect(citationKey(url)).toBe(key);
    expect(citationDisplayUrl(url)).toBe(display);
  });

  it('numbers one URL once (fragment ignored) and others in order of appearance', () => {
    const text = `See [a](${cite(A)}), [b](${cite(B)}) and [a again](${cite(`${A}#section`)}).`;
    const { segments } = prepareMessageText(text);
    expect(segments[0]!.content).toBe(
      `See ${shown(A, 1)}, ${shown(B, 2)} and ${shown(`${A}#section`, 1)}.`,
    );
  });

  it('numbers across table and Markdown segments, and strips citations from code', () => {
    const text = `| h | s |\n|---|---|\n| x | [1](${cite(B)}) |\n\nText [1](${cite(A)})\n\`\`\`\ncode [1](${cite(A)})\n\`\`\``;
    const { segments } = prepareMessageText(text);
    expect(segments.map((s) => s.content)).toEqual([
      `| h | s |\n|---|---|\n| x | ${shown(B, 1)} |`,
      `\n\nText ${shown(A, 2)}\n`,
      'code ',
    ]);
    expect(segments[0]).toMatchObject({ rawContent: `| h | s |\n|---|---|\n| x | [1](${cite(B)}) |` });
  });

  it('follows a shared numbering and leaves citations missing from it as written', () => {
    const numbering = collectCitationNumbering([`[x](${cite(B)})`, `[y](${cite(A)})`]);
    expect([...numbering.values()]).toEqual([1, 2]);
    const { segments } = prepareMessageText(`[y](${cite(A)}) [z](${cite('https://c.example')})`, {
      numbering,
    });
    expect(segments[0]!.content).toBe(`${shown(A, 2)}[z](${cite('https://c.example')})`);
  });
});

describe('mentions', () => {
  it.each<[string, string]>([
    ['{@}[Ann](u-1)', '[@Ann](mention://u-1?type=user)'],
    ['{+}[Q3 (final).pdf](/Reports/Q3 (final).pdf)', '[+Q3 (final).pdf](mention://%2FReports%2FQ3%20%28final%29.pdf?type=file)'],
    ['{/}[Drive](conn!*\')', '[/Drive](mention://conn%21%2A%27?type=connector)'],
    ['`{@}[Ann](u-1)` stays code', '`{@}[Ann](u-1)` stays code'],
  ])('%s', (text, expected) => {
    expect(prepareMessageText(text).segments[0]!.content).toBe(expected);
  });

  it('reads back what it wrote, and types other triggers as files', () => {
    expect(parseMentionUrl(mentionUrl('+', '/a (b)?c'))).toEqual({ target: '/a (b)?c', type: 'file' });
    expect(mentionUrl('#', 'x')).toBe('mention://x?type=file');
  });
});

describe('display math spacing', () => {
  it.each<[string, string, string]>([
    ['a one-line formula gets blank lines around it', 'a\n$$x^2$$\nb', 'a\n\n$$x^2$$\n\nb'],
    ['a formula over several lines stays together', 'a\n$$\nx = 1\n$$\nb', 'a\n\n$$\nx = 1\n$$\n\nb'],
    ['existing blank lines are not doubled', 'a\n\n$$x^2$$\n\nb', 'a\n\n$$x^2$$\n\nb'],
    ['short or inline formulas stay', 'a $$x$$ b\n$$$$', 'a $$x$$ b\n$$$$'],
  ])('%s', (_name, text, expected) => {
    expect(spaceDisplayMath(text)).toBe(expected);
  });
});

describe('internal markers while streaming', () => {
  it.each<[string, string]>([
    ['Fact [src_0123456789abcdef].', 'Fact.'],
    ['Fact [src_1.2.3, src_0123456789ABCDEF] and more', 'Fact and more'],
    ['A[src_1.2.3]B', 'AB'],
    ['end [src_1.2.3]\nnext', 'end\nnext'],
    ['not a marker [src_12] or [src_1.2]', 'not a marker [src_12] or [src_1.2]'],
  ])('%s', (text, expected) => {
    expect(removeInternalMarkers(text)).toBe(expected);
  });

  it('leaves indentation elsewhere alone and keeps markers once the answer is stored', () => {
    const text = '- item [src_1.2.3]\n    - nested  with  spaces [src_1.2.3] .';
    expect(prepareMessageText(text, { isStreaming: true }).segments[0]!.content).toBe(
      '- item\n    - nested  with  spaces.',
    );
    expect(prepareMessageText(text).segments[0]!.content).toBe(text);
  });
});
