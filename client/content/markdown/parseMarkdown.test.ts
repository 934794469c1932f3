import { beforeAll, describe, expect, it, vi } from 'vitest';
import { ENCODING_VERSION } from './encoding.ts';
import { INVALID_AST_MESSAGE, MarkdownParseError, MarkdownParserLoadError } from './errors.ts';
import type { MarkdownDocument } from './markdownTree.ts';
import { createMarkdownParserLoader, type MarkdownEngine } from './parseMarkdown.ts';
import { markdownWasmModule, newWasmParser } from './testing/nativeBuild.ts';
import { MarkdownWasmParser } from './wasmParser.ts';

const EMPTY_DOC: MarkdownDocument = { type: 'Document', start: 0, end: 0, children: [] };
const engine = (parse: MarkdownEngine['parse']): MarkdownEngine => ({ parse });

describe('the parser loader', () => {
  it('loads once and reuses the parser', async () => {
    const load = vi.fn(async () => engine(() => EMPTY_DOC));
    const loader = createMarkdownParserLoader(load);
    expect(loader.current()).toBeNull();
    await Promise.all([loader.parse('a'), loader.parse('b')]);
    await loader.parse('c');
    expect(load).toHaveBeenCalledTimes(1);
    expect(loader.current()).not.toBeNull();
  });

  it('forgets a failed load so the next call tries again', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const load = vi
      .fn<() => Promise<MarkdownEngine>>()
      .mockRejectedValueOnce(new TypeError('Failed to fetch'))
      .mockResolvedValue(engine(() => EMPTY_DOC));
    const loader = createMarkdownParserLoader(load);
    await expect(loader.parse('x')).rejects.toBeInstanceOf(MarkdownParserLoadError);
    expect(loader.current()).toBeNull();
    await expect(loader.parse('x')).resolves.toEqual(EMPTY_DOC);
    expect(load).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['nothing', undefined],
    ['a tree without a type', { children: [] }],
    ['a tree whose type is not a string', { type: 1 }],
  ])('rejects %s as an invalid tree', async (_label, result) => {
    const loader = createMarkdownParserLoader(async () =>
      engine(() => result as unknown as MarkdownDocument),
    );
    await expect(loader.parse('x')).rejects.toThrow(INVALID_AST_MESSAGE);
  });

  it('passes the options as md4c flags', async () => {
    const parse = vi.fn(() => EMPTY_DOC);
    const loader = createMarkdownParserLoader(async () => engine(parse));
    await loader.parse('x');
    await loader.parse('x', { latexMath: false, underline: true });
    const [withMath, withUnderline] = parse.mock.calls.map(
      (c) => (c as unknown as [string, number])[1],
    );
    expect(withMath & 0x1000).toBe(0x1000); // math
    expect(withMath & 0x4000).toBe(0); // no underline
    expect(withUnderline & 0x1000).toBe(0);
    expect(withUnderline & 0x4000).toBe(0x4000);
    for (const flags of [withMath, withUnderline]) expect(flags & 0x60).toBe(0x60); // never raw HTML
  });
});

describe('the WebAssembly instance', () => {
  beforeAll(() => void markdownWasmModule(), 180_000);

  it('is replaced after a parse leaves its memory past the limit, and parses on', () => {
    const parser = newWasmParser(4 * 1024 * 1024);
    parser.parse('small', 0);
    const small = parser.memoryBytes;
    expect(small).toBeGreaterThan(0);
    expect(small).toBeLessThan(4 * 1024 * 1024);

    const big = parser.parse('- item **bold** [link](https://a.test)\n'.repeat(10_000), 0);
    expect(big.children[0].type).toBe('UnorderedList');
    expect(parser.memoryBytes).toBe(0); // dropped
    expect(parser.parse('again', 0).children).toHaveLength(1);
    expect(parser.memoryBytes).toBe(small);
  }, 30_000);

  // A module that traps in md_build, standing in for any fault inside the module; its
  // md_encoding_version answers `version`.
  const trappingModule = (version: number) => {
    const bytes = Uint8Array.from(
      atob(
        'AGFzbQEAAAABEANgAAF/YAF/AX9gAn9/AX8DBAMAAQIFAwEAAQc9BAZtZW1vcnkCABNtZF9lbmNvZGluZ192ZXJzaW9uAAAPbWRfaW5wdXRfYnVmZmVyAAEIbWRfYnVpbGQAAgoPAwQAQQELBABBEAsDAAAL',
      ),
      (c) => c.charCodeAt(0),
    );
    // The version function's body is "i32.const 1; end": 41 01 0b.
    const at = bytes.findIndex(
      (b, i) => b === 0x41 && bytes[i + 1] === 0x01 && bytes[i + 2] === 0x0b,
    );
    bytes[at + 1] = version;
    return new WebAssembly.Module(bytes);
  };

  it('turns a trap into the parse error and starts a fresh instance for the next call', () => {
    const parser = new MarkdownWasmParser(trappingModule(ENCODING_VERSION));
    expect(parser.memoryBytes).toBeGreaterThan(0);
    for (let i = 0; i < 2; i++) {
      let error: unknown;
      try {
        parser.parse('text', 0);
      } catch (e) {
        error = e;
      }
      expect(error).toBeInstanceOf(MarkdownParseError);
      expect((error as Error).cause).toBeInstanceOf(WebAssembly.RuntimeError);
      expect(parser.memoryBytes).toBe(0); // the trapped instance is gone
    }
  });

  it('refuses a module that speaks another encoding when loading', () => {
    expect(() => new MarkdownWasmParser(trappingModule(ENCODING_VERSION + 1))).toThrow(
      `encoding ${ENCODING_VERSION + 1}`,
    );
  });

  it('parses text of any shape without throwing anything but the parse error', () => {
    const parser = new MarkdownWasmParser(markdownWasmModule());
    for (const text of [
      '',
      '\u0000',
      '\ud800 lone surrogate',
      '\ufeff',
      '\r\n\r\n',
      '[](',
      '$$',
      '|'.repeat(1000),
    ]) {
      expect(parser.parse(text, 0xffffffff).type).toBe('Document');
    }
  });
});
