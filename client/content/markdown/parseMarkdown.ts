import { LOG_PREFIX, MarkdownParseError, MarkdownParserLoadError } from './errors.ts';
import { markdownFlags, type ParseMarkdownOptions } from './markdownFlags.ts';
import type { MarkdownDocument } from './markdownTree.ts';

export { markdownFlags, type ParseMarkdownOptions };

/** Parses synchronously; throws `MarkdownParseError` ("WASM parser returned invalid AST"). */
export interface MarkdownParser {
  parse(text: string, options?: ParseMarkdownOptions): MarkdownDocument;
}

/** What a loader needs from the module wrapper (wasmParser.ts), so tests can stand in for it. */
export interface MarkdownEngine {
  parse(text: string, flags: number): MarkdownDocument;
}

function isDocument(tree: unknown): tree is MarkdownDocument {
  return (
    typeof tree === 'object' &&
    tree !== null &&
    typeof (tree as { type?: unknown }).type === 'string'
  );
}

export interface MarkdownParserLoader {
  /** Loads the parser once; a failed load is forgotten so the next call tries again. */
  load(): Promise<MarkdownParser>;
  /** The parser when it has loaded, for synchronous use while rendering. */
  current(): MarkdownParser | null;
  /** Loads on first use, then parses. */
  parse(text: string, options?: ParseMarkdownOptions): Promise<MarkdownDocument>;
}

export function createMarkdownParserLoader(
  loadEngine: () => Promise<MarkdownEngine>,
): MarkdownParserLoader {
  let parser: MarkdownParser | null = null;
  let loading: Promise<MarkdownParser> | null = null;

  const wrap = (engine: MarkdownEngine): MarkdownParser => ({
    parse(text, options) {
      const tree = engine.parse(text, markdownFlags(options));
      if (!isDocument(tree)) throw new MarkdownParseError();
      return tree;
    },
  });

  const load = (): Promise<MarkdownParser> => {
    if (parser) return Promise.resolve(parser);
    loading ??= loadEngine().then(
      (engine) => (parser = wrap(engine)),
      (error: unknown) => {
        loading = null;
        console.warn(LOG_PREFIX, 'load failed', error);
        throw new MarkdownParserLoadError({ cause: error });
      },
    );
    return loading;
  };

  return {
    load,
    current: () => parser,
    parse: async (text, options) => (await load()).parse(text, options),
  };
}

const defaultLoader = createMarkdownParserLoader(() =>
  import('./parserChunk.ts').then((chunk) => chunk.loadMarkdownWasmParser()),
);

/** Loads the WebAssembly parser (its own chunk and module) on first use. */
export const loadMarkdownParser = (): Promise<MarkdownParser> => defaultLoader.load();

/** The loaded parser, or null before `loadMarkdownParser` has resolved. */
export const getMarkdownParser = (): MarkdownParser | null => defaultLoader.current();

/**
 * Parses message Markdown into the element tree, loading the parser on first use. Rejects with
 * `MarkdownParserLoadError` when the parser cannot be loaded (retried on the next call) and with
 * `MarkdownParseError` ("WASM parser returned invalid AST") when a parse fails; nothing else
 * escapes, whatever the text.
 */
export function parseMarkdown(
  text: string,
  options?: ParseMarkdownOptions,
): Promise<MarkdownDocument> {
  return defaultLoader.parse(text, options);
}
