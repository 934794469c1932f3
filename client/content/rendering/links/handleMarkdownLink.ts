import { isExternalUrl, openExternalUrl } from '../../../core/host/externalUrl';
import {
  CITATION_LINK_HOST,
  CITATION_LINK_QUERY_KEY,
  CITATION_PREFIX,
  citationDisplayUrl,
} from '../text/citations';
import { MENTION_PREFIX } from '../../markdown';

/** What the Files panel of the current room is opened with from a link. */
export interface FilesPanelTarget {
  roomId: string;
  attachmentId?: string;
  path?: string;
  type?: string;
  drive?: string;
}

export interface MarkdownLinkContext {
  /** Opens the current room's Files panel; offered by views inside a room. */
  openFilesPanel?: (target: FilesPanelTarget) => void;
  /** Navigates inside the app (the router's navigate). */
  navigate: (path: string) => void;
  /** Opens an address outside the app; the host's link opener by default. */
  openExternal?: (url: string) => Promise<void> | void;
}

const CITATION_WITHOUT_SCHEME = `${CITATION_LINK_HOST}?${CITATION_LINK_QUERY_KEY}=`;
const OUTSIDE_SCHEMES = /^(?:https?:\/\/|mailto:|tel:)/i;
const ROOM_LINK = /^\/r\/([^/?#]+)\?([^#]*)/;

/** Only web, mail and telephone addresses leave the app; anything else is inert. */
export function isOpenableOutside(url: string): boolean {
  return OUTSIDE_SCHEMES.test(url) || url.startsWith('//');
}

/** A path inside the app: one leading "/", never "//" or "/\" (another host to a browser). */
export function isAppPath(url: string): boolean {
  return url.startsWith('/') && url[1] !== '/' && url[1] !== '\\';
}

/** The cited address of a citation link, or undefined when it cannot be read safely. */
export function citedAddress(link: string): string | undefined {
  const rest = link.slice(CITATION_PREFIX.length);
  try {
    const parsed = new URL(link);
    const value = parsed.searchParams.get(CITATION_LINK_QUERY_KEY);
    if (value !== null) return citationDisplayUrl(value);
  } catch {
    // Falls through to reading the text after the scheme.
  }
  let decoded: string;
  try {
    decoded = decodeURIComponent(rest);
  } catch {
    return undefined;
  }
  if (decoded.includes('?')) return undefined;
  return citationDisplayUrl(decoded);
}

function roomFilesTarget(url: string): FilesPanelTarget | undefined {
  const match = ROOM_LINK.exec(url);
  if (!match) return undefined;
  const query = new URLSearchParams(match[2]);
  if (query.get('panel') !== 'files' && !query.has('attachmentId')) return undefined;
  let roomId = match[1];
  try {
    roomId = decodeURIComponent(roomId);
  } catch {
    // A malformed escape stays as written.
  }
  const target: FilesPanelTarget = { roomId };
  for (const key of ['attachmentId', 'path', 'type', 'drive'] as const) {
    const value = query.get(key);
    if (value !== null) target[key] = value;
  }
  return target;
}

/**
 * Handles a press on a link in message text: mentions do nothing here, citations and outside
 * addresses open in the system's browser, Files links of a room open its Files panel when the view
 * offers one, and other app paths navigate. Anything else (javascript:, data:, file:, relative
 * paths) does nothing. Returns what was done, for the caller's logs and tests.
 */
export function handleMarkdownLink(
  rawUrl: string,
  context: MarkdownLinkContext,
): 'none' | 'external' | 'files-panel' | 'navigate' {
  const open = context.openExternal ?? openExternalUrl;
  const url = rawUrl.trim();
  if (!url) return 'none';
  const link = url.startsWith(CITATION_WITHOUT_SCHEME) ? CITATION_PREFIX + url : url;
  if (link.startsWith(MENTION_PREFIX)) return 'none';
  if (link.startsWith(CITATION_PREFIX)) {
    const cited = citedAddress(link);
    if (!cited || !isOpenableOutside(cited)) return 'none';
    void open(cited);
    return 'external';
  }
  if (isExternalUrl(link) || isOpenableOutside(link)) {
    void open(link);
    return 'external';
  }
  if (!isAppPath(link)) return 'none';
  const files = roomFilesTarget(link);
  if (files && context.openFilesPanel) {
    context.openFilesPanel(files);
    return 'files-panel';
  }
  context.navigate(link);
  return 'navigate';
}
