// @vitest-environment jsdom
import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { hasEditTaker, requestEdit } from './actions/editRequests';
import { ComposerArea } from './ComposerArea';
import { fakeChat, press, shown, type, composerTestEnvironment } from './composer/testing';
import { EMessageRole, type MessageRecord } from './messages/messageRecord';
import type { Conversation } from './view/useConversation';

function record(id: string, text: string): MessageRecord {
  return {
    id,
    role: EMessageRole.User,
    userId: 'me',
    content: [{ type: 'text', text }],
  } as MessageRecord;
}

function conversation(threadRootId: string | null, chat: object): Conversation {
  return {
    target: { roomId: 'r1', threadRootId, repliesEnabled: true, isDm: false },
    source: null,
    snapshot: {} as Conversation['snapshot'],
    controller: chat as Conversation['controller'],
    chatState: { isConnected: true } as Conversation['chatState'],
    items: [],
    initialLastReadId: null,
  };
}

composerTestEnvironment();

describe('ComposerArea and the Edit action', () => {
  it('takes an Edit request into edit mode, saves through the controller, and leaves it', () => {
    const chat = fakeChat();
    render(<ComposerArea conversation={conversation(null, chat)} />);
    expect(hasEditTaker('r1', null)).toBe(true);

    act(() => requestEdit('r1', null, record('41', 'first version')));
    expect(screen.getByTestId('composer-edit-header').textContent).toContain('first version');
    expect(shown()).toBe('first version');

    // Another Edit replaces the message being edited.
    act(() => requestEdit('r1', null, record('42', 'second one')));
    expect(shown()).toBe('second one');

    type(' fixed');
    press('Enter');
    expect(chat.handleEditMessage).toHaveBeenCalledTimes(1);
    expect(chat.handleEditMessage).toHaveBeenCalledWith('42', {
      text: 'second one fixed',
      kept: [],
      added: [],
    });
    expect(chat.handleSendMessage).not.toHaveBeenCalled();
    expect(screen.queryByTestId('composer-edit-header')).toBeNull();
    expect(shown()).toBe('');
  });

  it('leaves edit mode with Cancel Edit and with Escape', () => {
    render(<ComposerArea conversation={conversation(null, fakeChat())} />);
    act(() => requestEdit('r1', null, record('41', 'kept as it was')));
    fireEvent.click(screen.getByTestId('composer-cancel-edit'));
    expect(screen.queryByTestId('composer-edit-header')).toBeNull();
    expect(shown()).toBe('');

    act(() => requestEdit('r1', null, record('41', 'kept as it was')));
    press('Escape');
    expect(screen.queryByTestId('composer-edit-header')).toBeNull();
  });

  it('takes only the edits of its own conversation', () => {
    const view = render(<ComposerArea conversation={conversation('root', fakeChat())} />);
    expect(hasEditTaker('r1', null)).toBe(false);
    expect(hasEditTaker('r1', 'root')).toBe(true);
    act(() => requestEdit('r1', null, record('41', 'in the room')));
    expect(screen.queryByTestId('composer-edit-header')).toBeNull();
    act(() => requestEdit('r1', 'root', record('43', 'a reply')));
    expect(shown()).toBe('a reply');
    view.unmount();
    // Nothing takes edits once the box is gone, so the action falls back to its own dialog.
    expect(hasEditTaker('r1', 'root')).toBe(false);
  });
});
