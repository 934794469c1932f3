import { ENV } from '../../../core/env/env';
import { CITATION_PREFIX } from '../../markdown';

export { CITATION_PREFIX };

/**
 * Numbered source citations. The agent writes them as ordinary Markdown links whose target carries
 * the query parameter `CITATION_URL_PARAM`, or as redirect links of its web-search grounding
 * service; the client shows each as a small "[n]" that opens the cited page outside the app.
 */

export const CITATION_URL_PARAM = '__vx_citation';
export const CITATION_LINK_HOST = 'open';
export const CITATION_LINK_QUERY_KEY = 'url';
/** Path prefix of the grounding service's redirect links; their host is a deployment setting. */
export const GROUNDING_REDIRECT_PATH = '/grounding-api-redirect';

/** Citation key → number, shared by the text items of one message when they number together. */
export type CitationNumbering = ReadonlyMap<string, number>;

function parseUrl(text: string): URL | undefined {
  try {
    return new URL(text);
  } catch {
    return undefined;
  }
}

/** Whether a link target is a citation. */
export function isCitationUrl(target: string, redirectHost = ENV.citationRedirectHost): boolean {
  // Most links are neither; tell without parsing them.
  if (!target.includes(CITATION_URL_PARAM) && !target.includes(GROUNDING_REDIRECT_PATH)) {
    return false;
  }
  const url = parseUrl(target);
  if (!url) return target.includes(`${CITATION_URL_PARAM}=`);
  if (url.searchParams.has(CITATION_URL_PARAM)) return true;
  const host = redirectHost.trim().toLowerCase();
  return host !== '' && url.host === host && url.pathname.startsWith(GROUNDING_REDIRECT_PATH);
}

/** The URL with every citation parameter removed from its query; the fragment is kept. */
function withoutCitationParam(url: string): string {
  const hashAt = url.indexOf('#');
  const beforeHash = hashAt === -1 ? url : url.slice(0, hashAt);
  const hash = hashAt === -1 ? '' : url.slice(hashAt);
  const queryAt = beforeHash.indexOf('?');
  if (queryAt === -1) return url;
  const base = beforeHash.slice(0, queryAt);
  const kept = beforeHash
    .slice(queryAt + 1)
    .split('&')
    .filter((part) => {
      const name = part.split('=', 1)[0];
      return name.toLowerCase() !== CITATION_URL_PARAM;
    });
  const query = kept.join('&');
  return (query ? `${base}?${query}` : base) + hash;
}

/**
 * The key that identifies a cited source: lower-cased, without fragment and citation parameter,
 * so the same page cited twice (once with an anchor) gets one number.
 */
export function citationKey(url: string): string {
  const lower = url.toLowerCase();
  const hashAt = lower.indexOf('#');
  return withoutCitationParam(hashAt === -1 ? lower : lower.slice(0, hashAt));
}

/** The address shown and opened for a citation. */
export function citationDisplayUrl(url: string): string {
  return withoutCitationParam(url);
}

/** "citation://open?url=…" for a cited address. */
export function citationLinkUrl(displayUrl: string): string {
  const query = new URLSearchParams({ [CITATION_LINK_QUERY_KEY]: displayUrl });
  return `${CITATION_PREFIX}${CITATION_LINK_HOST}?${query.toString()}`;
}

/**
 * Markdown links as the agent writes them: a label without brackets (escapes allowed), a target
 * with at most one level of parentheses or in angle brackets, and an optional title. The label
 * excludes "[" so that a scan over crafted text stays linear.
 * Groups: 1 label, 2 target.
 */
export const MARKDOWN_LINK_RE =
  /\[((?:\\.|[^[\]\\\n])*)\]\([ \t]*(<[^<>\n]*>|(?:[^()\s]|\([^()\s]*\))+)(?:[ \t]+"[^"\n]*")?[ \t]*\)/g;

/** A link's target without angle brackets. */
export function linkTarget(raw: string): string {
  return raw.startsWith('<') && raw.endsWith('>') ? raw.slice(1, -1) : raw;
}

/** Calls `visit` with each citation link of the text (images excluded). */
export function forEachCitationLink(
  text: string,
  visit: (target: string, index: number, length: number) => void,
): void {
  if (text.indexOf('](') === -1) return;
  for (const match of text.matchAll(MARKDOWN_LINK_RE)) {
    if (match.index > 0 && text[match.index - 1] === '!') continue;
    const target = linkTarget(match[2]);
    if (isCitationUrl(target)) visit(target, match.index, match[0].length);
  }
}

/** Adds the citations of `text` to `numbering` in order of first appearance. */
export function collectCitations(text: string, numbering: Map<string, number>): void {
  forEachCitationLink(text, (target) => {
    const key = citationKey(target);
    if (!numbering.has(key)) numbering.set(key, numbering.size + 1);
  });
}

/**
 * Rewrites citation links as "[n]" links of the citation scheme. A citation missing from the
 * numbering stays as written.
 */
export function numberCitations(text: string, numbering: CitationNumbering): string {
  if (text.indexOf('](') === -1) return text;
  return text.replace(MARKDOWN_LINK_RE, (whole: string, _label: string, raw: string, at: number) => {
    if (at > 0 && text[at - 1] === '!') return whole;
    const target = linkTarget(raw);
    if (!isCitationUrl(target)) return whole;
    const n = numbering.get(citationKey(target));
    if (n === undefined) return whole;
    return `[\\[${n}\\]](${citationLinkUrl(citationDisplayUrl(target))})`;
  });
}

/** Removes citation links altogether (code shows no citation numbers). */
export function removeCitationLinks(text: string): string {
  if (text.indexOf('](') === -1) return text;
  return text.replace(MARKDOWN_LINK_RE, (whole: string, _label: string, raw: string, at: number) =>
    (at > 0 && text[at - 1] === '!') || !isCitationUrl(linkTarget(raw)) ? whole : '',
  );
}

/**
 * Internal source markers the agent leaves while it writes ("[src_0123456789abcdef]",
 * "[src_1.2.3]", several comma-separated in one pair of brackets); the stored answer replaces
 * them, so a streaming answer hides them.
 */
const MARKER_ITEM = String.raw`src_(?:[0-9a-f]{16}|\d+(?:\.\d+){2,})`;
const MARKER_RE = new RegExp(
  String.raw`[ \t]*\[${MARKER_ITEM}(?:[ \t]*,[ \t]*${MARKER_ITEM})*\]([ \t]*)`,
  'gi',
);
const CLOSING_PUNCTUATION = new Set(['.', ',', ';', ':', '!', '?']);

/**
 * Removes internal markers and tidies the spaces they leave: none before closing punctuation or at
 * the end of a line, one between words. Only the spaces around a marker are touched, so code
 * indentation and nested lists elsewhere keep their spacing.
 */
export function removeInternalMarkers(text: string): string {
  if (text.indexOf('[') === -1) return text;
  return text.replace(MARKER_RE, (whole: string, trailing: string, at: number) => {
    const next = text[at + whole.length];
    if (next === undefined || next === '\n' || next === '\r' || CLOSING_PUNCTUATION.has(next)) {
      return '';
    }
    const leading = whole.length > 0 && (whole[0] === ' ' || whole[0] === '\t');
    return leading || trailing.length > 0 ? ' ' : '';
  });
}
