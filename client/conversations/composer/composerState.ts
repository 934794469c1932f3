import { EMessageType, type ContentPart } from '../messages/messageRecord';

/** Longest message text, in characters. */
export const MAX_LENGTH = 64000;
export const MAX_MESSAGE_ATTACHMENT_COUNT = 100;

export type UploadStatus = 'uploading' | 'error';

export interface AttachmentEntry {
  filename: string;
  /** File-space path (starting with "/"), or the attachment id of a kept attachment when editing. */
  path: string;
  type: string;
  /** Absent once uploaded. */
  uploadStatus?: UploadStatus;
  /** An attachment of the message being edited. */
  existingAttachment?: boolean;
}

/** File path (always starting with "/") → attachment. */
export type AttachmentMap = Readonly<Record<string, AttachmentEntry>>;

/**
 * Adds entries in order; entries past the limit are left out and `overflow` says so (the caller
 * shows the notice). Replacing an entry already present never counts against the limit.
 */
export function addAttachments(
  current: AttachmentMap,
  entries: readonly AttachmentEntry[],
): { attachments: AttachmentMap; overflow: boolean } {
  const next: Record<string, AttachmentEntry> = { ...current };
  let count = Object.keys(next).length;
  let overflow = false;
  for (const entry of entries) {
    const key = entry.path.startsWith('/') ? entry.path : `/${entry.path}`;
    if (!(key in next)) {
      if (count >= MAX_MESSAGE_ATTACHMENT_COUNT) {
        overflow = true;
        continue;
      }
      count += 1;
    }
    next[key] = entry;
  }
  return { attachments: next, overflow };
}

/** The attachments a draft keeps: those that finished uploading. */
export function uploadedOnly(attachments: AttachmentMap): AttachmentMap {
  return Object.fromEntries(
    Object.entries(attachments).filter(([, entry]) => entry.uploadStatus === undefined),
  );
}

/** The message being edited, as far as the composer needs it. */
export interface EditableMessage {
  id: string;
  content: readonly ContentPart[];
}

function isFilePart(part: ContentPart): boolean {
  return part.type === EMessageType.File || part.type === EMessageType.Media;
}

function partAttachmentId(part: ContentPart): string | undefined {
  return typeof part.attachmentId === 'string' && part.attachmentId !== ''
    ? part.attachmentId
    : undefined;
}

/** The text of a message: its text parts joined with line breaks. */
export function editableText(message: EditableMessage): string {
  return message.content
    .filter((part) => part.type === EMessageType.Text)
    .map((part) => part.text ?? '')
    .join('\n');
}

/** The composer's text and attachments when editing starts. */
export function enterEdit(message: EditableMessage): { text: string; attachments: AttachmentMap } {
  const attachments: Record<string, AttachmentEntry> = {};
  for (const part of message.content) {
    const id = isFilePart(part) ? partAttachmentId(part) : undefined;
    if (!id) continue;
    attachments[`/${id}`] = {
      filename: part.fileName ?? id,
      path: id,
      type: 'attachment',
      existingAttachment: true,
    };
  }
  return { text: editableText(message), attachments };
}

/** Editing changed nothing: same trimmed text, every original file kept, none added. */
export function isEditUnchanged(
  message: EditableMessage,
  text: string,
  attachments: AttachmentMap,
): boolean {
  if (text.trim() !== editableText(message).trim()) return false;
  const original = new Set(
    message.content
      .filter(isFilePart)
      .map(partAttachmentId)
      .filter((id): id is string => id !== undefined),
  );
  const entries = Object.values(attachments);
  if (entries.some((entry) => !entry.existingAttachment)) return false;
  const kept = new Set(entries.map((entry) => entry.path));
  return [...original].every((id) => kept.has(id));
}

export interface SendConditions {
  text: string;
  attachments: AttachmentMap;
  /** The view may send (connected; a new direct message has a recipient). */
  canSendInView: boolean;
  pastedImageUploading?: boolean;
  dictating?: boolean;
  disabled?: boolean;
  editing?: EditableMessage | null;
}

/** Why Send is disabled, when the button explains it. */
export type SendBlock = 'uploading' | 'uploadFailed' | null;

export function sendBlock(conditions: SendConditions): SendBlock {
  const entries = Object.values(conditions.attachments);
  if (conditions.pastedImageUploading || entries.some((e) => e.uploadStatus === 'uploading')) {
    return 'uploading';
  }
  if (entries.some((e) => e.uploadStatus === 'error')) return 'uploadFailed';
  return null;
}

export function canSend(conditions: SendConditions): boolean {
  const { text, attachments, editing } = conditions;
  const hasContent = text.trim() !== '' || Object.keys(attachments).length > 0;
  if (!hasContent || !conditions.canSendInView || conditions.disabled || conditions.dictating) {
    return false;
  }
  if (sendBlock(conditions) !== null) return false;
  return !(editing && isEditUnchanged(editing, text, attachments));
}
