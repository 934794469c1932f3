import { createContext, useContext, useEffect, useReducer } from 'react';
import {
  getMarkdownParser,
  loadMarkdownParser,
  type MarkdownDocument,
  type MarkdownParser,
} from '../../markdown';
import { LruCache } from '../lazyModule';

/** Where the view gets the Markdown parser; tests hand in one built from the module directly. */
export interface MarkdownParserSource {
  current(): MarkdownParser | null;
  load(): Promise<MarkdownParser>;
}

export const MarkdownParserContext = createContext<MarkdownParserSource>({
  current: getMarkdownParser,
  load: loadMarkdownParser,
});

export type ParseResult = { tree: MarkdownDocument } | { error: unknown };

// Trees by text: a streaming answer re-parses only the run that grew. Per parser, so a test's
// parser never sees another's results.
const caches = new WeakMap<MarkdownParser, LruCache<string, ParseResult>>();
const CACHED_TREES = 400;

export function parseCached(parser: MarkdownParser, text: string): ParseResult {
  let cache = caches.get(parser);
  if (!cache) {
    cache = new LruCache(CACHED_TREES);
    caches.set(parser, cache);
  }
  const cached = cache.get(text);
  if (cached) return cached;
  let result: ParseResult;
  try {
    result = { tree: parser.parse(text) };
  } catch (error) {
    result = { error };
  }
  cache.set(text, result);
  return result;
}

export type ParserState =
  | { status: 'ready'; parser: MarkdownParser }
  | { status: 'loading' }
  | { status: 'failed' };

/**
 * The parser once loaded. While it loads the caller shows the plain text; a failed load shows the
 * raw text too, and the next mount tries again.
 */
export function useMarkdownParser(): ParserState {
  const source = useContext(MarkdownParserContext);
  const [failedFor, markFailed] = useReducer((_: unknown, next: MarkdownParserSource) => next, null);
  const [, loaded] = useReducer((n: number) => n + 1, 0);
  const parser = source.current();
  useEffect(() => {
    if (parser) return;
    let live = true;
    source.load().then(
      () => live && loaded(),
      () => live && markFailed(source),
    );
    return () => {
      live = false;
    };
  }, [parser, source]);
  if (parser) return { status: 'ready', parser };
  return failedFor === source ? { status: 'failed' } : { status: 'loading' };
}
