/** Links the message preprocessing writes for mentions: "mention://" + target + "?type=" + kind. */
export const MENTION_PREFIX = 'mention://';

/** Links the message preprocessing writes for citations: "citation://open?url=" + cited URL. */
export const CITATION_PREFIX = 'citation://';

const SAFE_SCHEMES = new Set(['http', 'https', 'mailto']);
const SCHEME = /^([A-Za-z][A-Za-z0-9+.-]*):/;
// What a browser's URL parser drops before reading a URL: tabs and newlines anywhere.
const STRIPPED_BY_URL_PARSER = /[\t\n\r]/g;

/**
 * Whether a link target may be written as a live link into HTML: http, https and mailto URLs, and
 * paths inside the app (one leading "/", not "//" or "/\" which browsers read as another host).
 * Anything else (javascript:, data:, file:, vbscript:, relative paths, fragments) is not.
 */
export function isSafeLinkTarget(url: string): boolean {
  const target = url.replace(STRIPPED_BY_URL_PARSER, '');
  // Leading spaces and control characters are dropped by URL parsers too; refuse rather than guess.
  if (target === '' || target.charCodeAt(0) <= 0x20) return false;
  const scheme = SCHEME.exec(target);
  if (scheme) return SAFE_SCHEMES.has(scheme[1].toLowerCase());
  return target[0] === '/' && target[1] !== '/' && target[1] !== '\\';
}
