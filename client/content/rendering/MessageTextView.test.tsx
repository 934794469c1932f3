// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { loadLanguageTables } from '../../core/i18n/translationTables';
import type { MarkdownParser } from '../markdown';
import { markdownFlags } from '../markdown/markdownFlags';
import { newWasmParser } from '../markdown/testing/nativeBuild';
import { katexModule } from '../math/mathRenderer';
import { MarkdownParserContext } from './markdown/parserSource';
import { MessageContentProvider, type MessageContentHost } from './messageContentContext';
import { MessageTextView, type MessageTextViewProps } from './MessageTextView';
import { collectCitationNumbering } from './text/prepareMessageText';

let parser: MarkdownParser;
beforeAll(async () => {
  const wasm = newWasmParser();
  parser = { parse: (text, options) => wasm.parse(text, markdownFlags(options)) };
  await katexModule.load();
  await loadLanguageTables('en');
});
afterEach(cleanup);

function Host({ host, children }: { host?: Partial<MessageContentHost>; children: ReactNode }) {
  return (
    <MarkdownParserContext.Provider value={{ current: () => parser, load: async () => parser }}>
      <MessageContentProvider value={{ navigate: vi.fn(), ...host }}>{children}</MessageContentProvider>
    </MarkdownParserContext.Provider>
  );
}

function show(content: string, props: Partial<MessageTextViewProps> = {}, host?: Partial<MessageContentHost>) {
  return render(
    <Host host={host}>
      <MessageTextView content={content} {...props} />
    </Host>,
  ).container;
}

const cite = (url: string) => `${url}?__vx_citation=1`;

describe('MessageTextView: Markdown to elements', () => {
  it.each<[string, string, Partial<MessageTextViewProps>, (root: HTMLElement) => void]>([
    ['a person mention', 'Hi {@}[Ann](u1)!', {}, (root) => {
      const mention = root.querySelector('[data-mention-type="user"]')!;
      expect(mention.textContent).toBe('@Ann');
      expect(mention.closest('a')).toBeNull();
    }],
    ['citations numbered by address', `A [x](${cite('https://a.example')}) B [y](${cite('https://b.example')}) C [z](${cite('https://a.example')})`, {}, (root) => {
      const numbers = [...root.querySelectorAll('sup[data-citation] a')];
      expect(numbers.map((a) => a.textContent)).toEqual(['[1]', '[2]', '[1]']);
      expect(numbers[1]!.getAttribute('href')).toBe('https://b.example');
    }],
    ['display math on its own line between paragraphs', 'before\n$$x^2+1$$\nafter', {}, (root) => {
      expect([...root.querySelectorAll('p')].map((p) => p.textContent)).toEqual(['before', 'after']);
      const math = root.querySelector('div[role="math"]')!;
      expect(math.getAttribute('aria-label')).toBe('x^2+1');
      expect(math.querySelector('math')).not.toBeNull();
    }],
    ['inline math as MathML', 'Euler: $e^{i\\pi}=-1$', {}, (root) => {
      expect(root.querySelector('span[role="math"] math')).not.toBeNull();
    }],
    ['an error in a formula drawn in place', 'bad $\\frac{1}$ formula', {}, (root) => {
      expect(root.querySelector('[role="math"] .katex-error, [role="math"] [style*="color"]')).not.toBeNull();
      expect(root.textContent).toContain('formula');
    }],
    ['a closed fence', '```ts\nconst a = 1;\n```', {}, (root) => {
      expect(root.querySelector('[data-language="ts"] pre')!.textContent).toBe('const a = 1;');
    }],
    ['an unclosed fence while streaming', 'text\n```python\nprint(1)\nprint(2', { isStreaming: true }, (root) => {
      expect(root.querySelector('[data-language="python"] pre')!.textContent).toBe('print(1)\nprint(2');
    }],
    ['a table with a line break in a cell', '| a | b<br>c |\n|---|---|\n| 1 | 2 |', {}, (root) => {
      const block = root.querySelector('[data-testid="table-block"]')!;
      expect([...block.querySelectorAll('th')].map((th) => th.textContent)).toEqual(['a', 'b · c']);
      expect(block.querySelectorAll('tbody td')).toHaveLength(2);
    }],
    ['a task list', '- [x] done\n- [ ] to do', {}, (root) => {
      const boxes = [...root.querySelectorAll<HTMLInputElement>('li input[type="checkbox"]')];
      expect(boxes.map((b) => [b.checked, b.disabled])).toEqual([[true, true], [false, true]]);
      // Each box is named by its item's text.
      expect(boxes.map((b) => b.labels?.[0]?.textContent)).toEqual(['done', 'to do']);
    }],
    ['extra blank lines kept as one empty paragraph', 'one\n\n\n\ntwo', {}, (root) => {
      expect([...root.querySelectorAll('p')].map((p) => p.getAttribute('aria-hidden') ?? p.textContent)).toEqual([
        'one',
        'true',
        'two',
      ]);
    }],
    ['headings and emphasis', '# Title\n\n### Sub\n\n**b** *i* ~~s~~ `c`', {}, (root) => {
      expect(root.querySelector('h1')!.textContent).toBe('Title');
      expect(root.querySelector('h3')!.textContent).toBe('Sub');
      expect(['strong', 'em', 's', 'code'].map((tag) => root.querySelector(tag)?.textContent)).toEqual(['b', 'i', 's', 'c']);
    }],
    ['a diagram once the answer is stored, as "mermaid" only', '```mermaid\ngraph TD; A-->B\n```\n```Mermaid\ngraph TD; A-->B\n```', {}, (root) => {
      const blocks = root.querySelectorAll('[data-language]');
      expect(blocks[0]!.querySelector('[aria-pressed="true"]')!.textContent).toBe('Rendered');
      expect(blocks[1]!.querySelector('[aria-pressed]')).toBeNull();
      expect(blocks[1]!.querySelector('pre')!.textContent).toBe('graph TD; A-->B');
    }],
    ['no diagram while streaming', '```mermaid\ngraph TD; A-->B\n```', { isStreaming: true }, (root) => {
      expect(root.querySelector('[aria-pressed]')).toBeNull();
    }],
    ['internal markers hidden while streaming', 'Fact [src_0123456789abcdef].', { isStreaming: true }, (root) => {
      expect(root.textContent).toBe('Fact.');
    }],
  ])('%s', (_name, content, props, check) => {
    check(show(content, props));
  });

  it('numbers citations across text items with a shared numbering', () => {
    const items = [`[x](${cite('https://a.example')})`, `[y](${cite('https://b.example')}) [z](${cite('https://a.example')})`];
    const numbering = collectCitationNumbering(items);
    const root = render(
      <Host>
        {items.map((content) => (
          <MessageTextView key={content} content={content} citationNumbering={numbering} />
        ))}
      </Host>,
    ).container;
    expect([...root.querySelectorAll('sup[data-citation]')].map((s) => s.textContent)).toEqual(['[1]', '[2]', '[1]']);
  });

  it('shows the raw text when the parser cannot load, and tries again next time', async () => {
    const load = vi.fn().mockRejectedValueOnce(new Error('offline')).mockResolvedValue(parser);
    let loaded = false;
    const source = { current: () => (loaded ? parser : null), load: async () => { const p = await load(); loaded = true; return p; } };
    const view = render(
      <MarkdownParserContext.Provider value={source}>
        <MessageTextView content="**bold**" />
      </MarkdownParserContext.Provider>,
    );
    await waitFor(() => expect(view.container.querySelector('pre')?.textContent).toBe('**bold**'));
    view.unmount();
    const again = render(
      <MarkdownParserContext.Provider value={source}>
        <MessageTextView content="**bold**" />
      </MarkdownParserContext.Provider>,
    );
    await waitFor(() => expect(again.container.querySelector('strong')?.textContent).toBe('bold'));
  });
});

describe('MessageTextView: link presses', () => {
  it('opens the Files panel for a room link, and navigates for other app links', () => {
    const openFilesPanel = vi.fn();
    const navigate = vi.fn();
    const root = show(
      '[Reports](/r/room1?panel=files&path=Reports&type=directory) and [settings](/settings/account)',
      {},
      { openFilesPanel, navigate },
    );
    const [files, settings] = root.querySelectorAll('a');
    fireEvent.click(files!);
    expect(openFilesPanel).toHaveBeenCalledWith({ roomId: 'room1', path: 'Reports', type: 'directory' });
    fireEvent.click(settings!);
    expect(navigate).toHaveBeenCalledWith('/settings/account');
  });
});

describe('MessageTextView: while an answer streams', () => {
  it('parses and draws only the run that grows', async () => {
    const parse = vi.spyOn(parser, 'parse');
    const head = 'First paragraph with **bold**.\n\nSecond one.\n\n';
    const view = render(
      <Host>
        <MessageTextView content={head + 'Third'} isStreaming />
      </Host>,
    );
    const parsedBefore = parse.mock.calls.length;
    const firstParagraph = view.container.querySelector('p');
    await act(async () => {
      view.rerender(
        <Host>
          <MessageTextView content={head + 'Third grows'} isStreaming />
        </Host>,
      );
    });
    expect(parse.mock.calls.slice(parsedBefore).map(([text]) => text)).toEqual(['Third grows']);
    // The finished paragraphs are the same elements, not drawn again.
    expect(view.container.querySelector('p')).toBe(firstParagraph);
  });
});
