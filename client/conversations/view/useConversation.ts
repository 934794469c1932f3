import { useMemo } from 'react';
import { useConversationItems } from '../chat/useConversationItems';
import { useRoomChat } from '../chat/useRoomChat';
import type { ChatControllerState, RoomChatController } from '../chat/RoomChatController';
import type { HistorySnapshot, HistorySource } from '../history/HistorySource';
import { useMessageHistory } from '../history/useMessageHistory';
import { useInitialLastReadId, useReadMarker } from '../history/useReadMarker';
import { agentAuthorFields } from '../messages/agentIdentity';
import { PLACEHOLDER_MESSAGE_ID } from '../history/ReadMarker';
import { EMessageRole, EMessageType, type MessageRecord } from '../messages/messageRecord';

export interface ConversationTarget {
  roomId: string;
  /** A thread view: the replies of this root. */
  threadRootId?: string | null;
  /** Open at this message (from a notification, a bookmark, a search result). */
  targetMessageId?: string | null;
  /** The room's replies setting; undefined while the room is loading. */
  repliesEnabled: boolean | undefined;
  /** Direct messages never show the greeting. */
  isDm: boolean;
}

/** Everything one conversation view draws from: its history, chat controller and shown items. */
export interface Conversation {
  target: ConversationTarget;
  source: HistorySource | null;
  snapshot: HistorySnapshot;
  controller: RoomChatController | null;
  chatState: ChatControllerState | null;
  /** What the list shows, oldest first: the history joined with unsent and streaming records. */
  items: readonly MessageRecord[];
  /** The read mark when the view opened: the unread line sits above the first newer item. */
  initialLastReadId: string | null | undefined;
}

const GREETING =
  "Hello! \u{1F44B} We could do polite intros, but we've got work to do. Where do we start?";

/** The agent's greeting shown in an empty channel; never stored, never marked read. */
export function greetingRecord(text: string = GREETING): MessageRecord {
  return {
    id: PLACEHOLDER_MESSAGE_ID,
    role: EMessageRole.System,
    type: 'text',
    content: [{ type: EMessageType.Text, text }],
    timestamp: new Date().toISOString(),
    ...agentAuthorFields(),
  };
}

/**
 * Mounts one conversation view's engines: the paged history (loaded on mount), the chat
 * controller bound to the room's stream, the read marker, and the unread line's position.
 */
export function useConversation(target: ConversationTarget, greeting?: string): Conversation {
  const { roomId, threadRootId, targetMessageId, repliesEnabled, isDm } = target;
  const { source, snapshot } = useMessageHistory({
    roomId,
    threadRootId,
    targetMessageId,
    repliesEnabled,
  });
  const { controller, state } = useRoomChat({ roomId, threadRootId, targetMessageId }, source);
  const merged = useConversationItems(roomId, threadRootId, snapshot.messageIds);

  const empty =
    merged.length === 0 &&
    !snapshot.isLoading &&
    !snapshot.error &&
    !snapshot.hasOlder &&
    !snapshot.hasNewer;
  const showGreeting = empty && !threadRootId && !isDm;
  const items = useMemo(
    () => (showGreeting ? [greetingRecord(greeting)] : merged),
    [showGreeting, merged, greeting],
  );

  useReadMarker(roomId, threadRootId, items.at(-1), snapshot.isLoading);
  const initialLastReadId = useInitialLastReadId(roomId, threadRootId, merged.length > 0);

  return {
    target,
    source,
    snapshot,
    controller,
    chatState: state,
    items,
    initialLastReadId,
  };
}
