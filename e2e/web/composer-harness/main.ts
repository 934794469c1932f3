/// <reference types="vite/client" />
// The message box alone in a page, with a recording chat controller and a fixed people search,
// driven from the test through `window.composer`.
import '../../../client/core/ui/tokens.css';
import '../../../client/core/ui/base.css';
import { createElement, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { startLanguage } from '../../../client/core/i18n/startLanguage';
import { UserStore } from '../../../client/core/stores/namedStores';
import { TooltipProvider } from '../../../client/core/ui';
import type { ChatSendInput } from '../../../client/conversations/chat/RoomChatController';
import { Composer } from '../../../client/conversations/composer/Composer';
import type { EditableMessage } from '../../../client/conversations/composer/composerState';
import type { MentionCandidate } from '../../../client/conversations/composer/mentionCandidates';

export interface ComposerHarness {
  sent: ChatSendInput[];
  searches: string[];
  setTheme(theme: 'light' | 'dark'): void;
  /** Shows a thread's box, or the room's with null. */
  openThread(threadRootId: string | null): void;
}

const PEOPLE: MentionCandidate[] = [
  { id: 'u-ann', name: 'Ann [PM]', handle: 'ann', email: 'ann@example.org', kind: 'member' },
  { id: 'u-andy', name: 'Andy Outside', email: 'andy@example.org', kind: 'workspace' },
  { id: 'c-anita', name: 'Anita', email: 'anita@example.org', kind: 'contact' },
];

const harness: ComposerHarness = {
  sent: [],
  searches: [],
  setTheme: (theme) => document.documentElement.setAttribute('data-theme', theme),
  openThread: () => undefined,
};
(window as unknown as { composer: ComposerHarness }).composer = harness;

UserStore.set({ id: 'me' });
startLanguage();
const lastSent = (): EditableMessage | null => {
  const last = harness.sent.at(-1);
  return last
    ? { id: last.originalMessageId, content: [{ type: 'text', text: last.message }] }
    : null;
};

function Page() {
  const [thread, setThread] = useState<string | null>(null);
  const [editing, setEditing] = useState<EditableMessage | null>(null);
  harness.openThread = setThread;
  return createElement(
    'div',
    { style: { padding: 24, paddingTop: 320, maxWidth: 760 } },
    createElement(Composer, {
      roomId: 'room-1',
      threadRootId: thread,
      channelName: 'general',
      canSend: true,
      controller: {
        handleSendMessage: (input: ChatSendInput) => {
          harness.sent.push(input);
          return input.originalMessageId;
        },
        handleEditMessage: () => Promise.resolve(true),
        handleSendTypingStarted: () => undefined,
        handleSendTypingStopped: () => undefined,
      },
      editingMessage: editing,
      onEditingChange: setEditing,
      lastOwnMessage: lastSent,
      searchPeople: (keyword: string) => {
        harness.searches.push(keyword);
        const lower = keyword.toLowerCase();
        return Promise.resolve(PEOPLE.filter((p) => p.name.toLowerCase().startsWith(lower)));
      },
    }),
  );
}

createRoot(document.getElementById('root') as HTMLElement).render(
  createElement(TooltipProvider, null, createElement(Page)),
);
