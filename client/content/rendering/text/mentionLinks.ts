import { MENTION_PREFIX, MENTION_RE, TRIGGER_CHAR_TO_TYPE } from '../../markdown';

export type MentionLinkType = 'user' | 'file' | 'connector';

// encodeURIComponent leaves these alone; they are encoded too so the target can never close the
// Markdown link it is written into or read as a sub-delimiter.
const EXTRA_RESERVED = /[!'()*]/g;

/** "mention://" + the percent-encoded target + "?type=" + its kind ("file" for any other trigger). */
export function mentionUrl(trigger: string, target: string): string {
  const type: MentionLinkType = TRIGGER_CHAR_TO_TYPE[trigger] ?? 'file';
  const encoded = encodeURIComponent(target).replace(
    EXTRA_RESERVED,
    (c) => `%${c.charCodeAt(0).toString(16).toUpperCase()}`,
  );
  return `${MENTION_PREFIX}${encoded}?type=${type}`;
}

/** The target and kind of a "mention://" link, or undefined for any other URL. */
export function parseMentionUrl(
  url: string,
): { target: string; type: MentionLinkType } | undefined {
  if (!url.startsWith(MENTION_PREFIX)) return undefined;
  const rest = url.slice(MENTION_PREFIX.length);
  const queryAt = rest.lastIndexOf('?type=');
  const encoded = queryAt === -1 ? rest : rest.slice(0, queryAt);
  const typeText = queryAt === -1 ? '' : rest.slice(queryAt + '?type='.length);
  const type: MentionLinkType =
    typeText === 'user' || typeText === 'connector' ? typeText : 'file';
  try {
    return { target: decodeURIComponent(encoded), type };
  } catch {
    return { target: encoded, type };
  }
}

/** Each stored mention becomes a link "[" + trigger + label + "](mention://…)". */
export function mentionsToLinks(text: string): string {
  if (text.indexOf('}[') === -1) return text;
  return text.replace(
    MENTION_RE,
    (_whole, trigger: string, label: string, target: string) =>
      `[${trigger}${label}](${mentionUrl(trigger, target)})`,
  );
}
