// Helpers for tests that drive the message box in a test document.
import { act, cleanup, screen } from '@testing-library/react';
import { $getRoot, $getSelection, $isRangeSelection, type LexicalEditor } from 'lexical';
import { afterEach, beforeEach, vi } from 'vitest';
import { UserStore } from '../../core/stores/namedStores';
import { installMemoryStorage } from '../../core/stores/testing';
import type { ComposerChat } from './Composer';

/** Fake timers, storage in memory and a signed-in "me" around each test of a file. */
export function composerTestEnvironment() {
  beforeEach(() => {
    vi.useFakeTimers();
    installMemoryStorage();
    UserStore.set({ id: 'me' });
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });
}

/** A chat controller that records what the box hands it. */
export function fakeChat() {
  return {
    handleSendMessage: vi.fn((input: { originalMessageId: string }) => input.originalMessageId),
    handleEditMessage: vi.fn(() => Promise.resolve(true)),
    handleSendTypingStarted: vi.fn(),
    handleSendTypingStopped: vi.fn(),
  } satisfies ComposerChat;
}

export function field(): HTMLElement {
  return screen.getByTestId('composer-input');
}

export function editorOf(element: HTMLElement): LexicalEditor {
  return (element as unknown as { __lexicalEditor: LexicalEditor }).__lexicalEditor;
}

/** Types at the caret as the editor's input handling would. */
export function type(text: string) {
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

export function press(key: string, modifiers: KeyboardEventInit = {}) {
  act(() => {
    field().dispatchEvent(
      new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...modifiers }),
    );
  });
}

/** The text the editor shows. */
export function shown(): string {
  return editorOf(field())
    .getEditorState()
    .read(() => $getRoot().getTextContent());
}
