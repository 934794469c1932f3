import { BODY_BACKGROUND } from '../core/theme/colorScheme.ts';

/**
 * The HTML of the entry page and of every route page. Pages carry no inline script: the shell's
 * content security policy allows scripts from our own origin only.
 */

export const PAGE_TITLE = 'Nimbrel';

export const VIEWPORT =
  'width=device-width, initial-scale=1, shrink-to-fit=no, maximum-scale=1.0, user-scalable=no';

// Matches the colours the client sets once it runs, so no white flash shows before it draws.
export const RESET_CSS =
  'html,body{height:100%}' +
  `body{margin:0;overflow:hidden;background-color:${BODY_BACKGROUND.light}}` +
  '#root{display:flex;height:100%}' +
  `@media (prefers-color-scheme: dark){body{background-color:${BODY_BACKGROUND.dark}}}`;

/** The head elements every page shares, also injected into the development server's page. */
export const HEAD_TAGS = [
  '<meta charset="utf-8" />',
  `<meta name="viewport" content="${VIEWPORT}" />`,
  '<meta name="color-scheme" content="light dark" />',
  `<title>${PAGE_TITLE}</title>`,
  '<link rel="icon" href="/favicon.ico" />',
  `<style id="reset-styles">${RESET_CSS}</style>`,
];

/** The global the flag module sets on route pages. */
export const PRERENDERED_FLAG = '__NIMBREL_PRERENDERED__';
export const PRERENDERED_FLAG_SOURCE = `globalThis.${PRERENDERED_FLAG} = true;\n`;

export interface PageAssets {
  /** Absolute URL of the entry module. */
  entry: string;
  /** Chunks the entry imports statically (loader run time, common chunk), in load order. */
  entryImports: readonly string[];
  stylesheets: readonly string[];
  /** The flag module of route pages; absent on the entry page. */
  prerenderedFlag?: string;
  /** The route's screen chunk, then its layouts innermost first, then what they import. */
  routeChunks?: readonly string[];
}

function escapeAttribute(value: string): string {
  return value.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
}

export function renderPage(assets: PageAssets): string {
  const attr = escapeAttribute;
  const head = [
    ...HEAD_TAGS,
    ...assets.stylesheets.map((href) => `<link rel="stylesheet" href="${attr(href)}" />`),
    ...(assets.prerenderedFlag
      ? [`<script type="module" src="${attr(assets.prerenderedFlag)}"></script>`]
      : []),
  ];
  const body = [
    '<div id="root"></div>',
    ...assets.entryImports.map((href) => `<link rel="modulepreload" href="${attr(href)}" />`),
    `<script type="module" src="${attr(assets.entry)}"></script>`,
    ...(assets.routeChunks ?? []).map(
      (href) => `<link rel="modulepreload" href="${attr(href)}" />`,
    ),
  ];
  return [
    '<!DOCTYPE html>',
    '<html lang="en">',
    '<head>',
    ...head.map((line) => `  ${line}`),
    '</head>',
    '<body>',
    ...body.map((line) => `  ${line}`),
    '</body>',
    '</html>',
    '',
  ].join('\n');
}
