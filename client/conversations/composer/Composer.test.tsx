// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { $getRoot, PASTE_COMMAND } from 'lexical';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { DraftsStore, EnterKeyBehaviorStore } from '../../core/stores/namedStores';
import { startLanguage } from '../../core/i18n/languageController';
import { toastStore } from '../../core/ui/toastStore';
import { Composer, type ComposerProps } from './Composer';
import {
  MAX_LENGTH,
  MAX_MESSAGE_ATTACHMENT_COUNT,
  type AttachmentEntry,
  type EditableMessage,
} from './composerState';
import type { RecognitionHandlers, SpeechRecognizer } from './dictation';
import { MENTION_SEARCH_DELAY_MS } from './MentionSearch';
import {
  editorOf,
  fakeChat,
  field,
  press,
  shown,
  type,
  composerTestEnvironment,
} from './testing';

function setup(overrides: Partial<ComposerProps> = {}) {
  const chat = fakeChat();
  const props: ComposerProps = { roomId: 'r1', controller: chat, canSend: true, ...overrides };
  const view = render(<Composer {...props} />);
  return {
    chat,
    rerender: (next: Partial<ComposerProps>) => view.rerender(<Composer {...props} {...next} />),
  };
}

composerTestEnvironment();

describe('Composer', () => {
  it('sends the trimmed text with Enter, keeps Shift+Enter as a line break, and empties the draft', () => {
    const { chat } = setup();
    type('  hello');
    press('Enter', { shiftKey: true });
    type('world ');
    expect(shown()).toBe('  hello\nworld ');
    act(() => vi.advanceTimersByTime(300));
    expect(DraftsStore.get()['r1:root']).toMatchObject({ message: '  hello\nworld ' });

    press('Enter');
    expect(chat.handleSendMessage).toHaveBeenCalledTimes(1);
    expect(chat.handleSendMessage.mock.calls[0][0]).toMatchObject({
      type: 'send_message',
      message: 'hello\nworld',
      filePaths: [],
      mode: 'nimbrelagent-pro',
      isBroadcast: false,
    });
    expect(shown()).toBe('');
    expect(chat.handleSendTypingStarted).toHaveBeenCalledTimes(1);
    expect(chat.handleSendTypingStopped).toHaveBeenCalledTimes(1);
    act(() => vi.advanceTimersByTime(300));
    expect(DraftsStore.get()['r1:root']).toMatchObject({ message: '' });

    // A blank message is not sent, and the plain Enter leaves no line break behind.
    type('   ');
    press('Enter');
    expect(chat.handleSendMessage).toHaveBeenCalledTimes(1);
    expect(shown()).toBe('   ');
  });

  it('keeps the text and says so when the send handler throws', async () => {
    vi.useRealTimers();
    await startLanguage();
    vi.useFakeTimers();
    const { chat } = setup();
    chat.handleSendMessage.mockImplementation(() => {
      throw new Error('socket gone');
    });
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    type('keep me');
    press('Enter');
    expect(shown()).toBe('keep me');
    expect(log).toHaveBeenCalledWith('Failed to send message:', expect.any(Error));
    expect(toastStore.getToasts()).toEqual([
      expect.objectContaining({ type: 'error', title: 'Error', message: 'Failed to send message' }),
    ]);
  });

  it('drops typing past the length limit', () => {
    setup();
    type('x'.repeat(MAX_LENGTH - 1));
    type('y');
    type('z');
    expect(shown()).toHaveLength(MAX_LENGTH);
    expect(shown().endsWith('xy')).toBe(true);
  });

  it('with the "newline" preference, Enter breaks the line and Ctrl+Enter sends', () => {
    EnterKeyBehaviorStore.set('newline');
    const { chat } = setup();
    type('a');
    press('Enter');
    type('b');
    expect(shown()).toBe('a\nb');
    expect(chat.handleSendMessage).not.toHaveBeenCalled();
    press('Enter', { ctrlKey: true });
    expect(chat.handleSendMessage.mock.calls[0][0]).toMatchObject({ message: 'a\nb' });
  });

  it('keeps the room’s and the thread’s drafts apart', () => {
    const { rerender } = setup();
    type('room words');
    rerender({ threadRootId: 't1' });
    expect(shown()).toBe('');
    type('thread words');
    rerender({ threadRootId: null });
    expect(shown()).toBe('room words');
    rerender({ threadRootId: 't1' });
    expect(shown()).toBe('thread words');
  });

  it('a new direct message: carried text replaces the draft, every change is reported, recipients go with the send', () => {
    DraftsStore.set({ 'dm1:root': { message: 'stale draft' } });
    const onTextChange = vi.fn();
    const { chat } = setup({
      roomId: 'dm1',
      initialText: 'carried',
      onTextChange,
      dmUserIds: ['u2', 'u3'],
    });
    expect(shown()).toBe('carried');
    expect(onTextChange).toHaveBeenLastCalledWith('carried');
    act(() => vi.advanceTimersByTime(300));
    expect(DraftsStore.get()['dm1:root']).toMatchObject({ message: 'carried' });

    type(' on');
    expect(onTextChange).toHaveBeenLastCalledWith('carried on');
    press('Enter');
    expect(chat.handleSendMessage.mock.calls[0][0]).toMatchObject({
      message: 'carried on',
      dmUserIds: ['u2', 'u3'],
    });
    expect(onTextChange).toHaveBeenLastCalledWith('');
  });

  it('sends no recipients in an ordinary room, and nothing at all while sending is blocked', () => {
    const { chat, rerender } = setup({ canSend: false, dmUserIds: [] });
    type('hi');
    press('Enter');
    expect(chat.handleSendMessage).not.toHaveBeenCalled();
    expect(shown()).toBe('hi');
    rerender({ canSend: true, dmUserIds: [] });
    press('Enter');
    expect(chat.handleSendMessage.mock.calls[0][0]).not.toHaveProperty('dmUserIds');
  });

  it('mentions a person from the list as an atomic token', async () => {
    const searchPeople = vi.fn(() =>
      Promise.resolve([{ id: 'u7', name: 'Ann [PM]', kind: 'member' as const }]),
    );
    const { chat } = setup({ searchPeople });
    type('hi @an');
    await act(() => vi.advanceTimersByTimeAsync(MENTION_SEARCH_DELAY_MS));
    expect(searchPeople).toHaveBeenCalledTimes(1);
    expect(screen.getAllByTestId('composer-suggestion').map((row) => row.textContent)).toEqual([
      'Ann [PM]',
    ]);
    press('Enter');
    expect(screen.queryByTestId('composer-suggestions')).toBeNull();
    expect(shown()).toBe('hi @Ann [PM] ');
    // A token: the caret never enters it and deleting takes it whole (the browser's part).
    const tokens = editorOf(field())
      .getEditorState()
      .read(() =>
        $getRoot()
          .getAllTextNodes()
          .filter((node) => node.isToken())
          .map((node) => node.getTextContent()),
      );
    expect(tokens).toEqual(['@Ann [PM]']);
    type('ok');
    press('Enter');
    expect(chat.handleSendMessage.mock.calls[0][0]).toMatchObject({
      message: 'hi {@}[Ann \\[PM\\]](u7) ok',
      mentions: [{ name: 'Ann [PM]', id: 'u7' }],
    });
  });

  it('edits a message: unchanged keeps Send disabled, a change goes to the edit handler', () => {
    const message: EditableMessage = { id: 'm1', content: [{ type: 'text', text: 'old text' }] };
    let editing: EditableMessage | null = null;
    const onEditingChange = vi.fn((next: EditableMessage | null) => (editing = next));
    const { chat, rerender } = setup({ lastOwnMessage: () => message, onEditingChange });
    type('my draft');
    act(() => vi.advanceTimersByTime(300));
    rerender({ editingMessage: message, onEditingChange });
    expect(shown()).toBe('old text');
    expect(screen.getByTestId('composer-send')).toHaveProperty('disabled', true);
    press('Enter');
    expect(chat.handleEditMessage).not.toHaveBeenCalled();
    type(' fixed');
    press('Enter');
    expect(chat.handleEditMessage).toHaveBeenCalledWith('m1', {
      text: 'old text fixed',
      kept: [],
      added: [],
    });
    expect(editing).toBeNull();
    rerender({ editingMessage: null, onEditingChange });
    // The draft written before editing comes back.
    expect(shown()).toBe('my draft');
  });

  it('a fill replaces the text with the caret at its end, once per new seq', () => {
    const { chat, rerender } = setup({ showMentionActions: false });
    type('old words');
    rerender({ showMentionActions: false, fill: { text: 'Analyze these documents', seq: 1 } });
    expect(shown()).toBe('Analyze these documents');
    type(' now');
    // The same seq again changes nothing; the typed text stays.
    rerender({ showMentionActions: false, fill: { text: 'Analyze these documents', seq: 1 } });
    expect(shown()).toBe('Analyze these documents now');
    press('Enter');
    expect(chat.handleSendMessage.mock.calls[0][0]).toMatchObject({
      message: 'Analyze these documents now',
    });
  });

  describe('attachments, dictation and mentioned outsiders', { timeout: 30_000 }, () => {
    beforeEach(async () => {
      vi.useRealTimers();
      await startLanguage();
      vi.useFakeTimers();
      // The field has focus after a send; the editor then measures the caret, which the test
      // document cannot.
      Range.prototype.getBoundingClientRect ??= () => new DOMRect();
    });

    function pasteImage(name: string) {
      const file = new File(['png'], name, { type: 'image/png' });
      const event = {
        clipboardData: { files: [file], getData: () => '' },
        preventDefault: vi.fn(),
      } as unknown as ClipboardEvent;
      act(() => {
        editorOf(field()).dispatchCommand(PASTE_COMMAND, event);
      });
    }

    const sendButton = () => screen.getByTestId('composer-send') as HTMLButtonElement;

    it('a pasted image is uploaded and sent as a file path; a failed one blocks Send until removed', async () => {
      let fail = false;
      const uploadAttachment = vi.fn((file: File) =>
        fail
          ? Promise.reject(new Error('no space'))
          : Promise.resolve({ path: `/Uploads/${file.name}` }),
      );
      const { chat } = setup({ uploadAttachment });
      pasteImage('shot.png');
      expect(screen.getByTestId('composer-attachment').dataset.status).toBe('uploading');
      expect(sendButton().disabled).toBe(true);
      await act(() => vi.advanceTimersByTimeAsync(0));
      expect(screen.getByTestId('composer-attachment').dataset.status).toBe('ready');
      press('Enter');
      expect(chat.handleSendMessage.mock.calls[0][0]).toMatchObject({
        filePaths: ['/Uploads/shot.png'],
      });

      fail = true;
      pasteImage('broken.png');
      await act(() => vi.advanceTimersByTimeAsync(0));
      expect(screen.getByTestId('composer-attachment').dataset.status).toBe('error');
      type('with text');
      expect(sendButton().disabled).toBe(true);
      fireEvent.click(screen.getByRole('button', { name: 'Remove broken.png' }));
      expect(screen.queryByTestId('composer-attachment')).toBeNull();
      expect(sendButton().disabled).toBe(false);
    });

    it('keeps the first hundred attachments and shows the notice', () => {
      const attachments: Record<string, AttachmentEntry> = {};
      for (let i = 0; i < MAX_MESSAGE_ATTACHMENT_COUNT; i += 1) {
        attachments[`/f${i}`] = { filename: `f${i}`, path: `/f${i}`, type: 'text/plain' };
      }
      DraftsStore.set({ 'r1:root': { message: '', attachments } });
      setup({ uploadAttachment: () => new Promise(() => undefined) });
      expect(screen.getAllByTestId('composer-attachment')).toHaveLength(
        MAX_MESSAGE_ATTACHMENT_COUNT,
      );
      pasteImage('one-more.png');
      expect(screen.getAllByTestId('composer-attachment')).toHaveLength(
        MAX_MESSAGE_ATTACHMENT_COUNT,
      );
      expect(toastStore.getToasts().at(-1)).toMatchObject({
        title: 'Too Many Attachments',
        message: 'You can attach up to 100 files to a message.',
      });
    });

    it('dictation appends the heard phrases on a new line; cancelling restores; none available says so', () => {
      let heard: RecognitionHandlers | null = null;
      const speechRecognizer: SpeechRecognizer = {
        start: (_language, handlers) => {
          heard = handlers;
          return { stop: () => handlers.onEnd(), abort: () => handlers.onEnd() };
        },
      };
      const { chat } = setup({ speechRecognizer });
      type('Notes');
      fireEvent.click(screen.getByTestId('composer-dictation'));
      act(() => heard!.onPhrases(['call the venue'], 'tomorrow'));
      expect(sendButton().disabled).toBe(true);
      fireEvent.click(screen.getByTestId('composer-dictation-finish'));
      expect(shown()).toBe('Notes\ncall the venue tomorrow');

      fireEvent.click(screen.getByTestId('composer-dictation'));
      act(() => heard!.onPhrases(['discard this'], ''));
      fireEvent.click(screen.getByTestId('composer-dictation-cancel'));
      expect(shown()).toBe('Notes\ncall the venue tomorrow');
      expect(chat.handleSendMessage).not.toHaveBeenCalled();

      cleanup();
      setup({ speechRecognizer: null });
      fireEvent.click(screen.getByTestId('composer-dictation'));
      expect(toastStore.getToasts().at(-1)).toMatchObject({
        type: 'error',
        title: 'Audio recording unavailable',
        message: 'Audio recording is not available in this environment.',
      });
    });

    it('hands mentioned people outside the room to the view, once per set of people', async () => {
      const onMentionedOutsideRoom = vi.fn();
      const searchPeople = vi.fn(() =>
        Promise.resolve([{ id: 'u9', name: 'Wes', kind: 'workspace' as const }]),
      );
      const mentionLookup = {
        agentUserId: 'agent',
        isRoomMember: vi.fn(async () => false),
        searchWorkspaceMembers: vi.fn(async () => [{ id: 'u9', name: 'Wes' }]),
      };
      setup({ searchPeople, mentionLookup, onMentionedOutsideRoom, canManageMembers: true });
      for (let round = 0; round < 2; round += 1) {
        type('@we');
        await act(() => vi.advanceTimersByTimeAsync(MENTION_SEARCH_DELAY_MS));
        press('Enter');
        press('Enter');
        await act(() => vi.advanceTimersByTimeAsync(0));
      }
      expect(onMentionedOutsideRoom).toHaveBeenCalledTimes(1);
      expect(onMentionedOutsideRoom).toHaveBeenCalledWith([
        { id: 'u9', name: 'Wes', kind: 'workspace' },
      ]);
    });
  });
});
