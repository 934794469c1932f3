// The Markdown parser's lazily loaded chunk: the module address, the instance wrapper and the
// tree decoder. Imported only through `import()` in parseMarkdown.ts.
import wasmUrl from 'virtual:markdown-wasm';
import { compileMarkdownWasm, MarkdownWasmParser } from './wasmParser.ts';

export async function loadMarkdownWasmParser(): Promise<MarkdownWasmParser> {
  return new MarkdownWasmParser(await compileMarkdownWasm(wasmUrl));
}
