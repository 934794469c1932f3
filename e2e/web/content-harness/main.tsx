// Message content in a page of its own: the real message-text view, code-preview panel and HTML
// sandbox, driven from tests and benchmarks through `window.contentHarness`. Built as one classic
// script so it also runs when injected into the desktop shell's app page (under its policy).
import '../../../client/core/ui/tokens.css';
import '../../../client/core/ui/base.css';
import { flushSync } from 'react-dom';
import { createRoot, type Root } from 'react-dom/client';
import { loadLanguageTables } from '../../../client/core/i18n/translationTables';
import { FixedColorScheme } from '../../../client/core/theme/ColorModeProvider';
import { ThemeProvider } from '../../../client/core/theme/ThemeProvider';
import { CodePreviewPanelContent } from '../../../client/content/codePreview/CodePreviewPanelContent';
import { codePreviewStore } from '../../../client/content/codePreview/codePreviewStore';
import type { MarkdownParser } from '../../../client/content/markdown';
import { markdownFlags } from '../../../client/content/markdown/markdownFlags';
import { MarkdownWasmParser } from '../../../client/content/markdown/wasmParser';
import { prismModule } from '../../../client/content/highlight/highlight';
import { katexModule } from '../../../client/content/math/mathRenderer';
import { MarkdownParserContext } from '../../../client/content/rendering/markdown/parserSource';
import { MessageContentProvider } from '../../../client/content/rendering/messageContentContext';
import { MessageTextView } from '../../../client/content/rendering/MessageTextView';
import {
  HtmlSandboxFrame,
  type HtmlSandboxFrameHandle,
} from '../../../client/content/sandbox/HtmlSandboxFrame';

export interface ContentHarness {
  /** Loads the Markdown parser module from `wasmUrl`; resolves when it can parse. */
  loadParser(wasmUrl: string): Promise<void>;
  /** Draws message texts (replacing what was drawn). */
  show(items: { content: string; isStreaming?: boolean }[]): void;
  /** Draws one HTML page in the sandbox. */
  showHtml(html: string, sandboxUrl: string, editable?: boolean): void;
  /** Asks the drawn editable page for its document now. */
  flushHtml(): void;
  /** Draws the code-preview panel with the given code. */
  showCodePreview(code: string, language: string, sandboxUrl?: string): void;
  /** Loads the math typesetter and the highlighter, as a page that has shown them once has. */
  preloadRenderers(): Promise<void>;
  /**
   * Streams whole-answer chunks into one view, one per animation frame; per chunk, the ms from
   * handing the chunk over to the laid-out result.
   */
  stream(chunks: string[]): Promise<number[]>;
  /** One step of such a stream: waits for the next frame, draws `content` and lays it out. */
  streamStep(content: string, isStreaming: boolean): Promise<number>;
  /** Times drawing and laying out `content` from nothing, with nothing of it cached. */
  renderOnce(content: string): number;
  clear(): void;
  /** Draws in the given colour scheme from the next drawing on. */
  setColorMode(mode: 'light' | 'dark'): void;
  /** Calls made by payloads that escaped (must stay empty). */
  pwned: string[];
  /** Messages the sandboxed pages sent, as the frame handed them on. */
  messages: unknown[];
  /** Addresses the view asked to open outside or navigate to. */
  navigations: string[];
}

let parser: MarkdownParser | null = null;
const parserSource = {
  current: () => parser,
  load: () => (parser ? Promise.resolve(parser) : Promise.reject(new Error('no parser yet'))),
};

const container = document.createElement('div');
container.id = 'content-harness';
container.style.maxWidth = '760px';
container.style.padding = '16px';
document.body.append(container);
let root: Root | null = null;
let colorScheme: 'light' | 'dark' = 'light';
const sandboxFrame: { current: HtmlSandboxFrameHandle | null } = { current: null };

function draw(node: React.ReactNode) {
  root ??= createRoot(container);
  flushSync(() =>
    root!.render(
      <FixedColorScheme scheme={colorScheme}>
        <ThemeProvider>
          <MarkdownParserContext.Provider value={parserSource}>
            <MessageContentProvider
              value={{
                navigate: (path) => harness.navigations.push(path),
                openFilesPanel: (target) =>
                  harness.navigations.push(`files:${JSON.stringify(target)}`),
                openCodePreview: () => harness.navigations.push('code-preview'),
                room: { name: 'Harness' },
              }}
            >
              {node}
            </MessageContentProvider>
          </MarkdownParserContext.Provider>
        </ThemeProvider>
      </FixedColorScheme>,
    ),
  );
}

const harness: ContentHarness = {
  pwned: [],
  messages: [],
  navigations: [],
  async loadParser(wasmUrl) {
    const module = await WebAssembly.compileStreaming(fetch(wasmUrl));
    const wasm = new MarkdownWasmParser(module);
    parser = { parse: (text, options) => wasm.parse(text, markdownFlags(options)) };
    await loadLanguageTables('en');
  },
  show(items) {
    draw(
      items.map((item, index) => (
        <MessageTextView key={index} content={item.content} isStreaming={item.isStreaming} />
      )),
    );
  },
  showHtml(html, sandboxUrl, editable = false) {
    draw(
      <HtmlSandboxFrame
        ref={sandboxFrame}
        html={html}
        sandboxUrl={sandboxUrl}
        editable={editable}
        onMessage={(data) => harness.messages.push(data)}
        onChange={(changed) => harness.messages.push({ changed })}
      />,
    );
  },
  flushHtml() {
    sandboxFrame.current?.flush();
  },
  showCodePreview(code, language, sandboxUrl) {
    codePreviewStore.set({ code, language, sourceId: 'harness', streaming: false });
    void sandboxUrl;
    draw(<CodePreviewPanelContent onClose={() => harness.navigations.push('close')} />);
  },
  async preloadRenderers() {
    await Promise.all([katexModule.load(), prismModule.load()]);
  },
  async stream(chunks) {
    const times: number[] = [];
    for (let i = 0; i < chunks.length; i++) {
      await new Promise((resolve) => requestAnimationFrame(resolve));
      const start = performance.now();
      draw(<MessageTextView content={chunks[i]!} isStreaming={i < chunks.length - 1} />);
      void container.offsetHeight; // lay out now, inside the measured time
      times.push(performance.now() - start);
    }
    return times;
  },
  async streamStep(content, isStreaming) {
    await new Promise((resolve) => requestAnimationFrame(resolve));
    const start = performance.now();
    draw(<MessageTextView content={content} isStreaming={isStreaming} />);
    void container.offsetHeight;
    return performance.now() - start;
  },
  renderOnce(content) {
    const start = performance.now();
    draw(<MessageTextView content={content} />);
    void container.offsetHeight;
    return performance.now() - start;
  },
  setColorMode(mode) {
    colorScheme = mode;
  },
  clear() {
    draw(null);
    harness.pwned.length = 0;
    harness.messages.length = 0;
    harness.navigations.length = 0;
  },
};

(window as unknown as { contentHarness: ContentHarness }).contentHarness = harness;
// Payloads of the safety corpus call this if they ever run in the page.
(window as unknown as { __pwned: (what: string) => void }).__pwned = (what) => {
  harness.pwned.push(String(what));
};
