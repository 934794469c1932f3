import { mentionsAsText } from '../conversations/records/plainText';
import { AGENT_DISPLAY_NAME } from '../conversations/messages/agentIdentity';
import {
  EMessageRole,
  EMessageType,
  type MessageRecord,
} from '../conversations/messages/messageRecord';
import type { MessageBookmark } from '../conversations/actions/messageActionsApi';

/** A bookmark as its row shows it, with the text the search box filters on. */
export interface BookmarkRow {
  bookmark: MessageBookmark;
  channelName: string;
  author: string;
  preview: string;
  /** Lower-cased channel name, author and preview, made once per list. */
  haystack: string;
}

/** Text, code and attachment names with mentions as "@Name"; empty when there is nothing. */
export function bookmarkPreview(message: MessageRecord): string {
  const lines: string[] = [];
  for (const part of message.content ?? []) {
    if (part.type === EMessageType.Text && part.text) lines.push(mentionsAsText(part.text));
    else if (typeof part.code === 'string' && part.code) lines.push(part.code);
    else if (part.fileName) lines.push(part.fileName);
  }
  return lines.join('\n').trim();
}

export function bookmarkRows(
  bookmarks: readonly MessageBookmark[],
  texts: { channel: string; someone: string; noPreview: string },
): BookmarkRow[] {
  return bookmarks.map((bookmark) => {
    const m = bookmark.message;
    const channelName = bookmark.channelName || texts.channel;
    const author =
      m.role === EMessageRole.Assistant ? AGENT_DISPLAY_NAME : m.userName || texts.someone;
    const preview = bookmarkPreview(m) || texts.noPreview;
    return {
      bookmark,
      channelName,
      author,
      preview,
      haystack: `${channelName}\n${author}\n${preview}`.toLocaleLowerCase(),
    };
  });
}

/** The rows whose conversation, author or preview holds the query, letter case ignored. */
export function filterBookmarkRows(rows: readonly BookmarkRow[], query: string): BookmarkRow[] {
  const q = query.trim().toLocaleLowerCase();
  if (!q) return [...rows];
  return rows.filter((row) => row.haystack.includes(q));
}
