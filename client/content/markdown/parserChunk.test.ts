import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { getMarkdownParser, parseMarkdown } from './parseMarkdown.ts';
import { renderMarkdownToHtml } from './renderMarkdownToHtml.ts';
import { markdownWasmBytes } from './testing/nativeBuild.ts';

// The real path: parseMarkdown imports the parser chunk, which fetches the module from the address
// the build gives it. The network is stubbed; everything else is the product code.
describe('parseMarkdown with the lazily loaded parser', () => {
  let bytes: Uint8Array<ArrayBuffer>;
  beforeAll(() => {
    bytes = new Uint8Array(markdownWasmBytes());
  }, 180_000);
  afterEach(() => vi.unstubAllGlobals());

  it('falls back while the module cannot load, then loads on a later call', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const fetches: string[] = [];
    let online = false;
    vi.stubGlobal('fetch', async (url: string) => {
      fetches.push(url);
      return online
        ? new Response(bytes, { headers: { 'Content-Type': 'application/wasm' } })
        : new Response('unavailable', { status: 503 });
    });

    await expect(parseMarkdown('**a**')).rejects.toThrow('Markdown parser failed to load');
    expect(await renderMarkdownToHtml('<b>**a**</b>')).toBe(
      '<div data-enriched-markdown-text=""><pre>&lt;b&gt;**a**&lt;/b&gt;</pre></div>',
    );
    expect(getMarkdownParser()).toBeNull();

    online = true;
    const tree = await parseMarkdown('**a**');
    expect(tree.children[0]).toMatchObject({ type: 'Paragraph', children: [{ type: 'Strong' }] });
    expect(await renderMarkdownToHtml('**a**')).toBe(
      '<div data-enriched-markdown-text=""><p><strong>a</strong></p></div>',
    );
    expect(getMarkdownParser()).not.toBeNull();
    expect(fetches).toHaveLength(3);
    expect(fetches[0]).toMatch(/markdown\.wasm$/);
  }, 30_000);
});
