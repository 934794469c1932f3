import { MENTION_RE, mentionLabelText } from '../../content/markdown/mentions';

/** What a mention names: people, files of the room's file space, connectors. */
export enum EMentionTriggerSymbol {
  People = '@',
  File = '+',
  Connector = '/',
}

/** People mentions that address a group; the word is both the label and the target. */
export enum ESpecialMention {
  Here = 'here',
  All = 'all',
}

export interface MentionToken {
  trigger: EMentionTriggerSymbol;
  /** The label as it reads (escapes resolved). */
  label: string;
  target: string;
}

export type MarkupSegment = { kind: 'text'; text: string } | ({ kind: 'mention' } & MentionToken);

const LINE_BREAKS = /[\r\n]+/g;

/**
 * Writes one mention. A label may hold any name ("Ann [PM]"): brackets and backslashes are
 * escaped so the label cannot close early, and parentheses in the target are percent-encoded so
 * the target cannot end early; either would turn the mention into a plain link.
 */
export function formatMention({ trigger, label, target }: MentionToken): string {
  const safeLabel = label.replace(LINE_BREAKS, ' ').replace(/[\\[\]]/g, (ch) => `\\${ch}`);
  const safeTarget = target.replace(LINE_BREAKS, '').replace(/\(/g, '%28').replace(/\)/g, '%29');
  return `{${trigger}}[${safeLabel}](${safeTarget})`;
}

function decodeTarget(target: string): string {
  return target.replace(/%28/gi, '(').replace(/%29/gi, ')');
}

/** Splits stored text into plain runs and mentions, in order. */
export function parseMarkup(text: string): MarkupSegment[] {
  const segments: MarkupSegment[] = [];
  let last = 0;
  for (const match of text.matchAll(MENTION_RE)) {
    const index = match.index;
    if (index > last) segments.push({ kind: 'text', text: text.slice(last, index) });
    segments.push({
      kind: 'mention',
      trigger: match[1] as EMentionTriggerSymbol,
      label: mentionLabelText(match[2]),
      target: decodeTarget(match[3]),
    });
    last = index + match[0].length;
  }
  if (last < text.length) segments.push({ kind: 'text', text: text.slice(last) });
  return segments;
}

/** The text as the field shows it: each mention as its symbol and label. */
export function markupToPlainText(text: string): string {
  return parseMarkup(text)
    .map((segment) =>
      segment.kind === 'text' ? segment.text : `${segment.trigger}${segment.label}`,
    )
    .join('');
}

/** The people mentioned (name and id both set), once per id, in order of first mention. */
export function collectPeopleMentions(text: string): { name: string; id: string }[] {
  const seen = new Set<string>();
  const people: { name: string; id: string }[] = [];
  for (const segment of parseMarkup(text)) {
    if (segment.kind !== 'mention' || segment.trigger !== EMentionTriggerSymbol.People) continue;
    if (!segment.label || !segment.target || seen.has(segment.target)) continue;
    seen.add(segment.target);
    people.push({ name: segment.label, id: segment.target });
  }
  return people;
}

/** A connector's label: the integration name, with the connector's own when it has several. */
export function connectorMentionLabel(
  integrationName: string,
  connectorName: string,
  integrationHasSeveral: boolean,
): string {
  return integrationHasSeveral ? `${integrationName} (${connectorName})` : integrationName;
}
