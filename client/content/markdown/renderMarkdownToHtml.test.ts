import { beforeAll, describe, expect, it } from 'vitest';
import { isSafeLinkTarget } from './linkSchemes.ts';
import { markdownFlags } from './parseMarkdown.ts';
import { markdownTreeToHtml } from './renderMarkdownToHtml.ts';
import { newWasmParser } from './testing/nativeBuild.ts';
import type { MarkdownWasmParser } from './wasmParser.ts';

let parser: MarkdownWasmParser;
beforeAll(() => {
  parser = newWasmParser();
}, 180_000);

/** The HTML inside the wrapper. */
const html = (markdown: string) => {
  const out = markdownTreeToHtml(parser.parse(markdown, markdownFlags()));
  expect(out.startsWith('<div data-enriched-markdown-text="">') && out.endsWith('</div>')).toBe(
    true,
  );
  return out.slice('<div data-enriched-markdown-text="">'.length, -'</div>'.length);
};

describe('renderMarkdownToHtml', () => {
  it.each([
    ['# T\n###### S', '<h1>T</h1><h6>S</h6>'],
    ['**b** *i* ~~s~~ `c`', '<p><strong>b</strong> <em>i</em> <s>s</s> <code>c</code></p>'],
    ['a  \nb', '<p>a<br>b</p>'],
    ['> q', '<blockquote><p>q</p></blockquote>'],
    ['3. a\n4. b', '<ol start="3"><li>a</li><li>b</li></ol>'],
    [
      '- [x] done\n- [ ] todo',
      '<ul><li><input type="checkbox" disabled checked> done</li><li><input type="checkbox" disabled> todo</li></ul>',
    ],
    ['```py\nx < 1\n```', '<pre><code class="language-py">x &lt; 1\n</code></pre>'],
    ['```\nplain\n```\n***', '<pre><code>plain\n</code></pre><hr>'],
    [
      '| a | b | c |\n|:--|:-:|---|\n| 1 | 2 | 3 |',
      '<table><thead><tr><th style="text-align: left">a</th><th style="text-align: center">b</th><th>c</th></tr></thead>' +
        '<tbody><tr><td style="text-align: left">1</td><td style="text-align: center">2</td><td>3</td></tr></tbody></table>',
    ],
    [
      '$a<b$ and $$\\frac{1}{2}$$',
      '<p><code role="math">$a&lt;b$</code> and <pre>$$\\frac{1}{2}$$</pre></p>',
    ],
    [
      '![chart](/api/fs/a.png "Q2") ![](https://x.test/i.png)',
      '<p><img src="/api/fs/a.png" alt="chart" title="Q2"> <img src="https://x.test/i.png" alt="Image"></p>',
    ],
    ['Tom\'s "quote" & <tag>', '<p>Tom&#39;s &quot;quote&quot; &amp; &lt;tag&gt;</p>'],
  ])('%j', (markdown, expected) => {
    expect(html(markdown)).toBe(expected);
  });

  it('writes mentions, citations and links in their own forms', () => {
    expect(
      html(
        '[@Ann](mention://u1?type=user) said [\\[1\\]](citation://open?url=https%3A%2F%2Fa.test) ' +
          'on [the site](https://a.test/?q="x" "A \'title\'") and [home](/r/abc?panel=files)',
      ),
    ).toBe(
      '<p><span class="mention" data-mention-url="mention://u1?type=user">@Ann</span> said ' +
        '<sup class="enriched-citation" data-citation-url="citation://open?url=https%3A%2F%2Fa.test">[1]</sup> on ' +
        '<a href="https://a.test/?q=&quot;x&quot;" target="_blank" rel="noopener noreferrer" title="A &#39;title&#39;">the site</a> and ' +
        '<a href="/r/abc?panel=files" target="_blank" rel="noopener noreferrer">home</a></p>',
    );
  });

  // Only http, https, mailto and paths inside the app become live links; any other target keeps
  // just its text. Images follow the same rule without mailto.
  it.each([
    '[x](javascript:alert(1))',
    '[x](JaVaScRiPt:alert(1))',
    '[x](java&#9;script:alert(1))',
    '[x](&#x20;javascript:alert(1))',
    '[x](data:text/html,<script>alert(1)</script>)',
    '[x](vbscript:msgbox)',
    '[x](file:///etc/passwd)',
    '[x](//evil.test/)',
    '[x](/\\evil.test/)',
    '[x](relative/path)',
    '[x](#top)',
    '<javascript:alert(1)>',
  ])('keeps only the text of %j', (markdown) => {
    expect(html(markdown)).toBe(`<p>${markdown.startsWith('<') ? 'javascript:alert(1)' : 'x'}</p>`);
  });

  it('leaves out images from other schemes but keeps their description', () => {
    expect(html('![a cat](javascript:alert(1)) ![](data:image/png;base64,AAAA)')).toBe(
      '<p>a cat </p>',
    );
  });

  it.each([
    ['https://a.test', true],
    ['HTTP://A.TEST', true],
    ['mailto:a@b.test', true],
    ['/r/room', true],
    ['/', true],
    ['//a.test', false],
    ['/\\a.test', false],
    ['/\t/a.test', false],
    ['\u0001https://a.test', false],
    ['', false],
  ])('isSafeLinkTarget(%j) is %s', (url, safe) => {
    expect(isSafeLinkTarget(url)).toBe(safe);
  });

  it('survives deep nesting', () => {
    const out = html('> '.repeat(20_000) + 'deep');
    expect(out.match(/<blockquote>/g)).toHaveLength(20_000);
  }, 30_000);
});
