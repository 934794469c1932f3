import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { vi } from 'vitest';
import type { ChatControllerState, RoomChatController } from '../chat/RoomChatController';
import { ERealtimeConnectionStatus } from '../realtime/connectionStatus';
import type { MessageRecord } from '../messages/messageRecord';
import { ConversationViewContext, type ConversationViewInfo } from './conversationContext';

export const ROOM = 'room-records';
export const ME = 'u-me';

/** A controller that records what the records ask of it; Stop is offered while `active` holds. */
export function fakeController(active = new Set<string>()) {
  const state: ChatControllerState = {
    connectionStatus: ERealtimeConnectionStatus.Connected,
    isConnected: true,
    typingUsers: [],
    activeAiResponses: active,
  };
  return {
    threadRootId: undefined,
    canCancel: vi.fn(
      (record: MessageRecord) =>
        record.isEphemeral === true && active.has(record.triggeringMessageId ?? ''),
    ),
    handleCancelMessage: vi.fn(),
    handleAnswerQuestion: vi.fn(),
    handleRegenerateMessage: vi.fn(),
    canRegenerate: vi.fn((record: MessageRecord) => record.userId === ME && !record.isEphemeral),
    retrySend: vi.fn(),
    discardUnsent: vi.fn(),
    subscribe: () => () => {},
    getState: () => state,
  };
}

export type FakeController = ReturnType<typeof fakeController>;

/** Draws records as one conversation view would, with people's profiles never fetched. */
export function renderInView(
  children: ReactNode,
  view: Partial<Omit<ConversationViewInfo, 'controller'>> & { controller?: FakeController } = {},
) {
  const client = new QueryClient({
    defaultOptions: { queries: { staleTime: Infinity, retry: false } },
  });
  const controller = view.controller ?? fakeController();
  const info: ConversationViewInfo = {
    roomId: ROOM,
    repliesEnabled: false,
    clampBodies: false,
    currentUserId: ME,
    openThread: vi.fn(),
    ...view,
    controller: controller as unknown as RoomChatController,
  };
  const result = render(
    <QueryClientProvider client={client}>
      <ConversationViewContext.Provider value={info}>{children}</ConversationViewContext.Provider>
    </QueryClientProvider>,
  );
  return { ...result, controller, info };
}

export function record(fields: Partial<MessageRecord> & { id: string }): MessageRecord {
  return {
    role: 'user',
    type: 'text',
    content: [{ type: 'text', text: `text of ${fields.id}` }],
    timestamp: new Date(2026, 11, 1, 9, 30).toISOString(),
    userId: 'u-ann',
    userName: 'Ann Lee',
    isEphemeral: false,
    category: 'response',
    ...fields,
  };
}
