import { ENV } from '../../core/env/env';
import { EMessageType, type ContentPart } from '../messages/messageRecord';

// A web address in text or in a Markdown link; it ends at white space or a bracket.
const WEB_ADDRESS = /https?:\/\/[^\s<>()[\]{}"'`]+/gi;
const TRAILING_PUNCTUATION = /[.,;:!?*_~]+$/;
const CITATION_PARAMETER = '__vx_citation';
const GROUNDING_REDIRECT_PATH = '/grounding-api-redirect';

function ownOrigin(): string | undefined {
  try {
    return new URL(ENV.appUrl).origin;
  } catch {
    return undefined;
  }
}

/** A link that leads outside the app and is not one of the agent's citations. */
function outsideLink(candidate: string, own: string | undefined): URL | undefined {
  let url: URL;
  try {
    url = new URL(candidate.replace(TRAILING_PUNCTUATION, ''));
  } catch {
    return undefined;
  }
  if (url.origin === own) return undefined;
  if (url.searchParams.has(CITATION_PARAMETER)) return undefined;
  if (url.pathname.startsWith(GROUNDING_REDIRECT_PATH)) return undefined;
  return url;
}

/** The first outside link written in the record's plain text parts, if any. */
export function firstExternalLink(content: readonly ContentPart[] | undefined): URL | undefined {
  const own = ownOrigin();
  for (const part of content ?? []) {
    if (part?.type !== EMessageType.Text || part.msgType || typeof part.text !== 'string') continue;
    for (const match of part.text.matchAll(WEB_ADDRESS)) {
      const url = outsideLink(match[0], own);
      if (url) return url;
    }
  }
  return undefined;
}
