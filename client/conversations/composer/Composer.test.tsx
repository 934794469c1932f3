// @vitest-environment jsdom
import { act, cleanup, render, screen } from '@testing-library/react';
import { $getRoot, $getSelection, $isRangeSelection, type LexicalEditor } from 'lexical';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DraftsStore, EnterKeyBehaviorStore, UserStore } from '../../core/stores/namedStores';
import { startLanguage } from '../../core/i18n/languageController';
import { installMemoryStorage } from '../../core/stores/testing';
import { toastStore } from '../../core/ui/toastStore';
import { Composer, type ComposerChat, type ComposerProps } from './Composer';
import { MAX_LENGTH, type EditableMessage } from './composerState';
import { MENTION_SEARCH_DELAY_MS } from './MentionSearch';

function fakeChat() {
  return {
    handleSendMessage: vi.fn((input: { originalMessageId: string }) => input.originalMessageId),
    handleEditMessage: vi.fn(() => Promise.resolve(true)),
    handleSendTypingStarted: vi.fn(),
    handleSendTypingStopped: vi.fn(),
  } satisfies ComposerChat;
}

function field(): HTMLElement {
  return screen.getByTestId('composer-input');
}

function editorOf(element: HTMLElement): LexicalEditor {
  return (element as unknown as { __lexicalEditor: LexicalEditor }).__lexicalEditor;
}

/** Types at the caret as the editor's input handling would. */
function type(text: string) {
  act(() => {
    editorOf(field()).update(
      () => {
        const selection = $getSelection();
        if ($isRangeSelection(selection)) selection.insertText(text);
        else $getRoot().selectEnd().insertText(text);
      },
      { discrete: true },
    );
  });
}

function press(key: string, modifiers: KeyboardEventInit = {}) {
  act(() => {
    field().dispatchEvent(
      new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...modifiers }),
    );
  });
}

function shown(): string {
  return editorOf(field())
    .getEditorState()
    .read(() => $getRoot().getTextContent());
}

function setup(overrides: Partial<ComposerProps> = {}) {
  const chat = fakeChat();
  const props: ComposerProps = { roomId: 'r1', controller: chat, canSend: true, ...overrides };
  const view = render(<Composer {...props} />);
  return {
    chat,
    rerender: (next: Partial<ComposerProps>) => view.rerender(<Composer {...props} {...next} />),
  };
}

beforeEach(() => {
  vi.useFakeTimers();
  installMemoryStorage();
  UserStore.set({ id: 'me' });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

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
});
