import { decodeTree } from './decodeTree.ts';
import { EBuildStatus, ENCODING_VERSION } from './encoding.ts';
import { MarkdownParseError } from './errors.ts';
import type { MarkdownDocument } from './markdownTree.ts';

/**
 * Linear memory only grows: one large document leaves the instance holding its peak for good.
 * Past this size the instance is dropped after the parse and a fresh one (instantiated from the
 * already compiled module in about a millisecond) serves the next parse. Ordinary messages keep
 * the instance far below it; a 1 MB document passes it.
 */
export const MEMORY_RESET_BYTES = 32 * 1024 * 1024;

interface MarkdownExports {
  memory: WebAssembly.Memory;
  _initialize?: () => void;
  md_encoding_version(): number;
  md_input_buffer(size: number): number;
  md_build(size: number, flags: number): number;
}

const HEADER = { status: 0, wordsPtr: 1, wordCount: 2, stringsPtr: 3, stringBytes: 4 } as const;

const encoder = new TextEncoder();
// ignoreBOM keeps a leading U+FEFF in the string table: dropping it would shift every offset.
const decoder = new TextDecoder('utf-8', { ignoreBOM: true });

function instantiate(module: WebAssembly.Module): MarkdownExports {
  const exports = new WebAssembly.Instance(module, {}).exports as unknown as MarkdownExports;
  exports._initialize?.();
  if (exports.md_encoding_version() !== ENCODING_VERSION) {
    throw new Error(
      `Markdown parser module speaks encoding ${exports.md_encoding_version()}, expected ${ENCODING_VERSION}`,
    );
  }
  return exports;
}

/** The parser over one compiled module; the instance behind it is replaced as needed. */
export class MarkdownWasmParser {
  private exports: MarkdownExports | null;

  /** Instantiates at once, so a broken module fails the load rather than the first parse. */
  constructor(
    private readonly module: WebAssembly.Module,
    private readonly memoryResetBytes = MEMORY_RESET_BYTES,
  ) {
    this.exports = instantiate(module);
  }

  /** Current size of the instance's linear memory (0 between a reset and the next parse). */
  get memoryBytes(): number {
    return this.exports?.memory.buffer.byteLength ?? 0;
  }

  /**
   * Parses `text` with md4c option bits `flags` (raw HTML is always off). Throws
   * `MarkdownParseError` on any failure, including a trap inside the module, after which the
   * next call runs on a fresh instance.
   */
  parse(text: string, flags: number): MarkdownDocument {
    try {
      this.exports ??= instantiate(this.module);
      return this.run(this.exports, text, flags);
    } catch (error) {
      // A trap can leave the module's allocator half-way through an update: never reuse it.
      this.exports = null;
      throw error instanceof MarkdownParseError ? error : new MarkdownParseError({ cause: error });
    } finally {
      if (this.exports && this.exports.memory.buffer.byteLength > this.memoryResetBytes) {
        this.exports = null;
      }
    }
  }

  private run(ex: MarkdownExports, text: string, flags: number): MarkdownDocument {
    // UTF-8 needs at most three bytes per UTF-16 unit.
    const capacity = Math.max(1, text.length * 3);
    const input = ex.md_input_buffer(capacity);
    if (input === 0) throw new MarkdownParseError({ cause: new Error('input buffer unavailable') });
    const { written } = encoder.encodeInto(text, new Uint8Array(ex.memory.buffer, input, capacity));
    const headerPtr = ex.md_build(written, flags);
    // Views are made after the call: the memory may have grown (and its buffer been replaced).
    const buffer = ex.memory.buffer;
    const header = new Uint32Array(buffer, headerPtr, 5);
    const status = header[HEADER.status];
    if (status !== EBuildStatus.Ok) {
      throw new MarkdownParseError({ cause: new Error(`tree builder status ${status}`) });
    }
    const words = new Uint32Array(buffer, header[HEADER.wordsPtr], header[HEADER.wordCount]);
    const strings = decoder.decode(
      new Uint8Array(buffer, header[HEADER.stringsPtr], header[HEADER.stringBytes]),
    );
    return decodeTree(words, strings, text);
  }
}

/** Fetches and compiles the module (streaming when the server labels it application/wasm). */
export async function compileMarkdownWasm(
  url: string,
  fetchImpl: typeof fetch = fetch,
): Promise<WebAssembly.Module> {
  const response = await fetchImpl(url);
  if (!response.ok) throw new Error(`Markdown parser module: HTTP ${response.status}`);
  if (typeof WebAssembly.compileStreaming === 'function') {
    try {
      return await WebAssembly.compileStreaming(response.clone());
    } catch {
      // A custom scheme or a proxy may not label the file application/wasm: compile the bytes.
    }
  }
  return WebAssembly.compile(await response.arrayBuffer());
}
