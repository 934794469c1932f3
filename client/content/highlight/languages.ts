/** Fence languages (lower-cased, trimmed) to the grammar that highlights them. */
const LANGUAGE_ALIASES: Readonly<Record<string, string>> = {
  html: 'markup',
  xml: 'markup',
  svg: 'markup',
  mathml: 'markup',
  ssml: 'markup',
  vue: 'markup',
  markup: 'markup',
  js: 'javascript',
  mjs: 'javascript',
  cjs: 'javascript',
  javascript: 'javascript',
  ts: 'typescript',
  typescript: 'typescript',
  jsx: 'jsx',
  tsx: 'tsx',
  c: 'c',
  h: 'c',
  cpp: 'cpp',
  'c++': 'cpp',
  cxx: 'cpp',
  cc: 'cpp',
  hpp: 'cpp',
  hxx: 'cpp',
  python: 'python',
  py: 'python',
  go: 'go',
  rust: 'rust',
  rs: 'rust',
  swift: 'swift',
  kotlin: 'kotlin',
  kt: 'kotlin',
  kts: 'kotlin',
  css: 'css',
  sql: 'sql',
  json: 'json',
  yaml: 'yaml',
  yml: 'yaml',
  markdown: 'markdown',
  md: 'markdown',
  graphql: 'graphql',
  objectivec: 'objectivec',
  objc: 'objectivec',
  coffeescript: 'coffeescript',
  coffee: 'coffeescript',
};

/** The grammar for a fence's language, or undefined to show the code without highlighting. */
export function grammarFor(language: string): string | undefined {
  const key = language.trim().toLowerCase();
  return Object.hasOwn(LANGUAGE_ALIASES, key) ? LANGUAGE_ALIASES[key] : undefined;
}

/** File previews do not highlight texts longer than this. */
export const MAX_HIGHLIGHT_LENGTH = 10_000;
/** File previews wrap instead of scrolling sideways when a line is longer than this. */
export const MAX_UNWRAPPED_LINE_LENGTH = 500;
