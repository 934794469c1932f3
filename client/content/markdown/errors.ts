/** The text of every failure to turn the parser's output into a tree. */
export const INVALID_AST_MESSAGE = 'WASM parser returned invalid AST';

/** The parser ran but its result could not be used (or the module trapped). */
export class MarkdownParseError extends Error {
  constructor(options?: { cause?: unknown }) {
    super(INVALID_AST_MESSAGE, options);
    this.name = 'MarkdownParseError';
  }
}

/** The parser module could not be fetched, compiled or instantiated; the next call tries again. */
export class MarkdownParserLoadError extends Error {
  constructor(options?: { cause?: unknown }) {
    super('Markdown parser failed to load', options);
    this.name = 'MarkdownParserLoadError';
  }
}

/** Console prefix of the Markdown parser. */
export const LOG_PREFIX = '[MarkdownParser]';
