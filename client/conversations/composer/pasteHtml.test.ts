// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { MAX_LENGTH } from './composerState';
import { htmlToMarkdown, insertCapped } from './pasteHtml';

describe('htmlToMarkdown', () => {
  it.each([
    [
      'a two-column table, one line per row',
      '<table><tr><th>Name</th><th>Role</th></tr><tr><td>Ann</td><td><b>PM</b></td></tr></table>',
      '| Name | Role |\n| Ann | **PM** |',
    ],
    [
      'nested lists',
      '<ul><li>one<ul><li>inner</li></ul></li><li>two</li></ul><ol><li>a</li><li>b</li></ol>',
      '- one\n  - inner\n- two\n\n1. a\n2. b',
    ],
    [
      'headings, paragraphs, quotes and rules',
      '<h2>Title</h2><p>Some <em>text</em>\nwrapped</p><blockquote>q1<br>q2</blockquote><hr>',
      '## Title\n\nSome *text* wrapped\n\n> q1\n> q2\n\n---',
    ],
    [
      'styled spans from a document editor',
      '<span style="font-weight:700">B</span> <span style="font-style:italic">I</span> <span style="text-decoration:line-through">S</span>',
      '**B** *I* ~~S~~',
    ],
    [
      'code with backticks inside',
      '<p>run <code>a`b</code> and <code>`x</code></p><pre>x = ```\n</pre>',
      'run ``a`b`` and `` `x ``\n\n````\nx = ```\n````',
    ],
    [
      'only web and mail links stay links',
      '<b>x</b><a href="https://e.org/a">web</a> <a href="mailto:a@b.c">mail</a> <a href="javascript:alert(1)">js</a> <a href="data:text/html,x">data</a>',
      '**x**[web](https://e.org/a) [mail](mailto:a@b.c) js data',
    ],
    [
      'images only from the web or the file space',
      '<b>i</b><img src="https://e.org/p.png" alt="p"><img src="/Uploads/q.png" alt="q"><img src="javascript:x" alt="j"><img src="//evil.org/x.png" alt="h"><img src="data:image/png;base64,AA" alt="d">',
      '**i**![p](https://e.org/p.png)![q](/Uploads/q.png)',
    ],
    [
      'handlers, scripts and unknown tags vanish',
      '<p onclick="steal()"><strong onmouseover="x()">safe</strong><script>alert(1)</script><iframe src="https://e.org"></iframe><style>p{}</style></p>',
      '**safe**',
    ],
  ])('%s', (_name, html, markdown) => {
    expect(htmlToMarkdown(html)).toBe(markdown);
  });

  it('leaves unformatted HTML to the plain-text paste', () => {
    expect(htmlToMarkdown('<div>just <span>text</span></div>')).toBeNull();
    expect(htmlToMarkdown('<p onclick="x()">plain</p><script>alert(1)</script>')).toBeNull();
  });
});

describe('insertCapped', () => {
  it('replaces the selection and keeps the whole text within the limit', () => {
    expect(insertCapped('hello world', 6, 11, 'there')).toEqual({ text: 'hello there', caret: 11 });
    const long = 'x'.repeat(MAX_LENGTH - 3);
    const result = insertCapped(long, 0, 0, 'abcdef');
    expect(result.text).toHaveLength(MAX_LENGTH);
    expect(result.text.startsWith('abc')).toBe(true);
    expect(result.caret).toBe(3);
  });
});
