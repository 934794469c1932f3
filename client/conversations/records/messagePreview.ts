import { EMessageType, type ContentPart, type MessageRecord } from '../messages/messageRecord';
import { plainTextOf } from './plainText';

/** Previews are cut to this many characters. */
export const PREVIEW_LENGTH = 250;

export interface PreviewTexts {
  deleted: string;
  /** "[Shared {{items}}]" */
  shared(items: string): string;
  /** "1 image", "2 videos", "9+ files" */
  count(kind: 'image' | 'video' | 'file', count: number, shown: string): string;
}

const ENGLISH: PreviewTexts = {
  deleted: 'This message was deleted.',
  shared: (items) => `[Shared ${items}]`,
  count: (kind, count, shown) => `${shown} ${kind}${count === 1 ? '' : 's'}`,
};

function attachmentKind(part: ContentPart): 'image' | 'video' | 'file' {
  const mime = part.mimeType ?? '';
  if (mime.startsWith('image/')) return 'image';
  if (mime.startsWith('video/')) return 'video';
  return 'file';
}

const MAX_COUNTED = 9;

/**
 * One line standing for a message (the thread bar, bookmark rows, lists): its text without
 * Markdown, mentions as "@Name", cut to 250 characters; for files alone what was shared; "..."
 * for nothing at all.
 */
export function messagePreviewText(
  record: Pick<MessageRecord, 'content' | 'isDeleted'> | undefined,
  texts: PreviewTexts = ENGLISH,
): string {
  if (!record) return '...';
  if (record.isDeleted) return texts.deleted;
  const parts = record.content ?? [];
  const text = parts
    .filter((part) => part?.type === EMessageType.Text && typeof part.text === 'string')
    .map((part) => plainTextOf(part.text as string))
    .filter(Boolean)
    .join(' ')
    .trim();
  if (text) return text.length > PREVIEW_LENGTH ? text.slice(0, PREVIEW_LENGTH) : text;

  const counts = { image: 0, video: 0, file: 0 };
  for (const part of parts) {
    if (part?.type === EMessageType.Media || part?.type === EMessageType.File) {
      counts[attachmentKind(part)]++;
    }
  }
  const items = (['image', 'video', 'file'] as const)
    .filter((kind) => counts[kind] > 0)
    .map((kind) =>
      texts.count(
        kind,
        counts[kind],
        counts[kind] > MAX_COUNTED ? `${MAX_COUNTED}+` : String(counts[kind]),
      ),
    );
  return items.length > 0 ? texts.shared(items.join(', ')) : '...';
}
