import { EMessageType, type MessageRecord } from './messageRecord';

function textPartsOf(record: Pick<MessageRecord, 'content'>): string[] {
  const texts: string[] = [];
  for (const part of record.content ?? []) {
    if (part.type === EMessageType.Text && typeof part.text === 'string') texts.push(part.text);
  }
  return texts;
}

/**
 * The record's text as one caption: text parts on separate lines, a literal backslash-n taken as
 * a line break, at most one empty line in a row, trimmed.
 */
export function joinedText(record: Pick<MessageRecord, 'content'>): string {
  return textPartsOf(record)
    .join('\n')
    .replace(/\\n/g, '\n')
    .replace(/\n{3,}/g, '\n\n')
    .trim();
}

/** Author and text: what two copies of one user message have in common. */
export function authorTextSignature(record: Pick<MessageRecord, 'content' | 'userId'>): string {
  return `${record.userId ?? ''}\u0000${textPartsOf(record).join('\n').trim()}`;
}
