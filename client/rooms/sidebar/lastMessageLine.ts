import { removeMarkdownAndMentions } from '../../content/markdown/removeMarkdown';
import type { Translate } from '../translate';
import { ELastMessageSenderType, parseLastMessageSender, type Room } from '../roomRecords';

export type LastMessageLine =
  | { kind: 'bot'; prefix: string; preview: string }
  | { kind: 'user'; prefix: string; preview: string; senderId: string }
  | { kind: 'preview'; preview: string }
  | { kind: 'empty'; text: string };

/**
 * The line under a room's name: who wrote last and what. A person's name comes from the profile
 * cache through `nameOf` ("Someone" until it is known). The preview is shown as one line of plain
 * text even when what arrives still carries the message's Markdown or mention markup (the stream's
 * patches and some services send the message's opening as written).
 */
export function getLastMessageLine(
  t: Translate,
  room: Pick<Room, 'lastMessagePreview' | 'lastMessageSenderId'>,
  currentUserId: string | null | undefined,
  nameOf: (userId: string) => string | null | undefined,
): LastMessageLine {
  const preview = plainPreview(room.lastMessagePreview);
  const sender = parseLastMessageSender(room.lastMessageSenderId);
  if (!sender) {
    return preview
      ? { kind: 'preview', preview }
      : {
          kind: 'empty',
          text: t('rooms:sidebar.noMessagesYet', { defaultValue: 'No messages yet' }),
        };
  }
  if (sender.type === ELastMessageSenderType.Bot) {
    return { kind: 'bot', prefix: 'Nimbrel: ', preview };
  }
  const who =
    sender.id === currentUserId
      ? t('rooms:sidebar.you', { defaultValue: 'You' })
      : nameOf(sender.id) || t('rooms:sidebar.someone', { defaultValue: 'Someone' });
  return { kind: 'user', prefix: `${who}: `, preview, senderId: sender.id };
}

function plainPreview(text: string | null | undefined): string {
  if (!text) return '';
  return removeMarkdownAndMentions(text).replace(/\s+/g, ' ').trim();
}

/** Splits a text around the matches of `query` (letter case ignored) for highlighting. */
export function splitMatches(text: string, query: string): { text: string; match: boolean }[] {
  const needle = query.trim().toLowerCase();
  if (!needle) return [{ text, match: false }];
  const out: { text: string; match: boolean }[] = [];
  const lower = text.toLowerCase();
  let at = 0;
  for (let hit = lower.indexOf(needle); hit >= 0; hit = lower.indexOf(needle, at)) {
    if (hit > at) out.push({ text: text.slice(at, hit), match: false });
    out.push({ text: text.slice(hit, hit + needle.length), match: true });
    at = hit + needle.length;
  }
  if (at < text.length) out.push({ text: text.slice(at), match: false });
  return out;
}
