// The Markdown parser's lazily loaded chunk: the module address, the instance wrapper and the
// tree decoder. Imported only through `import()` in parseMarkdown.ts.
import wasmUrl from 'virtual:markdown-wasm';
import { markdownFlags } from './markdownFlags.ts';
import { compileMarkdownWasm, MarkdownWasmParser } from './wasmParser.ts';

// Engines compile a module's functions on their first call. One small parse touching every
// construct does that while the parser is loading (the view still shows plain text), not during
// the first message's render.
const WARM_UP_TEXT =
  '# H\n\n> - [x] *a* **b** ~~c~~ `d` [e](https://f "t") ![g](h) $i$ $$j$$ &amp; www.k.l\n\n' +
  '1. m\n\n| a | b |\n|---|:-:|\n| 1 | 2 |\n\n```js\nx\n```\n\n    y\n\n---\n';

export async function loadMarkdownWasmParser(): Promise<MarkdownWasmParser> {
  const parser = new MarkdownWasmParser(await compileMarkdownWasm(wasmUrl));
  parser.parse(WARM_UP_TEXT, markdownFlags());
  return parser;
}
