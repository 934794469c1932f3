import { describe, expect, it } from 'vitest';
import type { ContentPart } from '../messages/messageRecord';
import {
  addAttachments,
  canSend,
  enterEdit,
  isEditUnchanged,
  MAX_MESSAGE_ATTACHMENT_COUNT,
  sendBlock,
  type AttachmentEntry,
  type SendConditions,
} from './composerState';
import { formatMention, EMentionTriggerSymbol } from './mentionMarkup';
import { buildSendPayload } from './sendPayload';

const done: AttachmentEntry = { filename: 'a.txt', path: '/a.txt', type: 'file' };
const base: SendConditions = { text: 'hi', attachments: {}, canSendInView: true };

describe('send conditions', () => {
  it.each<[string, Partial<SendConditions>, boolean, ReturnType<typeof sendBlock>]>([
    ['text', {}, true, null],
    ['blanks only', { text: '  \n ' }, false, null],
    ['only an attachment', { text: '', attachments: { '/a.txt': done } }, true, null],
    ['view may not send', { canSendInView: false }, false, null],
    ['disabled field', { disabled: true }, false, null],
    ['dictating', { dictating: true }, false, null],
    ['pasted image uploading', { pastedImageUploading: true }, false, 'uploading'],
    [
      'attachment uploading',
      { attachments: { '/a': { ...done, uploadStatus: 'uploading' } } },
      false,
      'uploading',
    ],
    [
      'failed upload',
      { attachments: { '/a': { ...done, uploadStatus: 'error' } } },
      false,
      'uploadFailed',
    ],
  ])('%s', (_name, patch, sendable, block) => {
    const conditions = { ...base, ...patch };
    expect(canSend(conditions)).toBe(sendable);
    expect(sendBlock(conditions)).toBe(block);
  });

  it('caps attachments at the limit and says so', () => {
    const many = Array.from({ length: MAX_MESSAGE_ATTACHMENT_COUNT + 2 }, (_, i) => ({
      ...done,
      path: `/f${i}`,
    }));
    const { attachments, overflow } = addAttachments({}, many);
    expect(Object.keys(attachments)).toHaveLength(MAX_MESSAGE_ATTACHMENT_COUNT);
    expect(attachments['/f0']).toBeDefined();
    expect(overflow).toBe(true);
    // Marking an entry uploaded at the limit replaces it rather than counting as new.
    const again = addAttachments(attachments, [{ ...done, path: '/f0', uploadStatus: 'error' }]);
    expect(again.overflow).toBe(false);
    expect(again.attachments['/f0'].uploadStatus).toBe('error');
  });
});

describe('editing', () => {
  const message = {
    id: 'm1',
    content: [
      { type: 'text', text: 'first' },
      { type: 'text', text: 'second ' },
      { type: 'file', attachmentId: 'att-1', fileName: 'doc.pdf' },
      { type: 'media', attachmentId: 'att-2', fileName: 'pic.png' },
    ] satisfies ContentPart[],
  };

  it('fills the text and the kept attachments, and counts the untouched message as unchanged', () => {
    const { text, attachments } = enterEdit(message);
    expect(text).toBe('first\nsecond ');
    expect(attachments).toEqual({
      '/att-1': {
        filename: 'doc.pdf',
        path: 'att-1',
        type: 'attachment',
        existingAttachment: true,
      },
      '/att-2': {
        filename: 'pic.png',
        path: 'att-2',
        type: 'attachment',
        existingAttachment: true,
      },
    });
    expect(isEditUnchanged(message, ' first\nsecond', attachments)).toBe(true);
    expect(canSend({ ...base, text, attachments, editing: message })).toBe(false);

    const { ['/att-2']: _removed, ...oneLess } = attachments;
    expect(isEditUnchanged(message, text, oneLess)).toBe(false);
    expect(isEditUnchanged(message, text, { ...attachments, '/new': done })).toBe(false);
    expect(isEditUnchanged(message, 'first\nsecond!', attachments)).toBe(false);
  });
});

describe('buildSendPayload', () => {
  const mention = formatMention({
    trigger: EMentionTriggerSymbol.People,
    label: 'Ann',
    target: 'u1',
  });

  it('trims the text, lists the people mentioned and the file paths', () => {
    expect(
      buildSendPayload({
        text: `  ${mention} look \n`,
        attachments: { '/a.txt': done },
        originalMessageId: 'c1',
        model: 'nimbrelagent-pro',
        enableConnectors: false,
        isBroadcast: true,
        threadRootId: 't1',
      }),
    ).toEqual({
      type: 'send_message',
      message: `${mention} look`,
      originalMessageId: 'c1',
      filePaths: ['/a.txt'],
      mentions: [{ name: 'Ann', id: 'u1' }],
      enableConnectors: false,
      isBroadcast: true,
      threadRootId: 't1',
      mode: 'nimbrelagent-pro',
    });
  });

  it('leaves out mentions when there are none and never broadcasts outside a thread', () => {
    const payload = buildSendPayload({
      text: 'plain',
      attachments: {},
      originalMessageId: 'c2',
      model: 'nimbrelagent-lite',
      enableConnectors: true,
      isBroadcast: true,
    });
    expect(payload).not.toHaveProperty('mentions');
    expect(payload).not.toHaveProperty('threadRootId');
    expect(payload.isBroadcast).toBe(false);
  });
});
