import { createContext, useContext, useSyncExternalStore } from 'react';
import type { ChatControllerState, RoomChatController } from '../chat/RoomChatController';

/** What every record of one conversation view needs to know about the view it is drawn in. */
export interface ConversationViewInfo {
  roomId: string;
  /** Set in a thread view: the root drawn above the list. */
  threadRootId?: string;
  /** The room uses threads (reply summaries, inline answers, indented agent records). */
  repliesEnabled: boolean;
  /** More than one person writes in the shown list: long bodies are clamped. */
  clampBodies: boolean;
  currentUserId?: string;
  controller: RoomChatController | null;
  /** Opens the replies view of a thread. */
  openThread(threadRootId: string): void;
}

const NO_VIEW: ConversationViewInfo = Object.freeze({
  roomId: '',
  repliesEnabled: false,
  clampBodies: false,
  controller: null,
  openThread: () => {},
});

export const ConversationViewContext = createContext<ConversationViewInfo>(NO_VIEW);

export function useConversationView(): ConversationViewInfo {
  return useContext(ConversationViewContext);
}

const noSubscription = () => () => {};
const noState = () => null;

/** The controller's state (connection, typing, active answers), redrawn when it changes. */
export function useChatState(controller: RoomChatController | null): ChatControllerState | null {
  return useSyncExternalStore(
    controller ? controller.subscribe : noSubscription,
    controller ? controller.getState : noState,
  );
}
