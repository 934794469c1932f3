/** Event names on a room's chat stream (the `event` field of an inbound data object). */
export const EWebSocketIncomingEvent = {
  NewMessage: 'new_message',
  MessageAccepted: 'message_accepted',
  StatusUpdate: 'status_update',
  AiChunkBroadcast: 'ai_chunk_broadcast',
  AiComplete: 'ai_complete',
  AiCancelled: 'ai_cancelled',
  Error: 'error',
  TypingStarted: 'typing_started',
  TypingStopped: 'typing_stopped',
  RedirectToChannel: 'redirect_to_channel',
  ReactionUpdate: 'reaction_update',
  MessageDeleted: 'message_deleted',
  MessageEdited: 'message_edited',
  ReplyMetadataUpdate: 'reply_metadata_update',
  ToolUse: 'tool_use',
  ToolResult: 'tool_result',
  Pong: 'pong',
  Connected: 'connected',
  Updates: 'updates',
} as const;
export type EWebSocketIncomingEvent =
  (typeof EWebSocketIncomingEvent)[keyof typeof EWebSocketIncomingEvent];

const KNOWN_EVENTS: ReadonlySet<string> = new Set(Object.values(EWebSocketIncomingEvent));

export function isKnownChatEvent(name: unknown): name is EWebSocketIncomingEvent {
  return typeof name === 'string' && KNOWN_EVENTS.has(name);
}

/** An event of a room's chat stream, with camelCase fields as received. */
export type ChatEvent = { event: EWebSocketIncomingEvent } & Record<string, unknown>;

/** A server or chat error routed to a room. */
export interface ChatErrorEvent {
  event: typeof EWebSocketIncomingEvent.Error;
  error: string;
  code: string;
  redirect: unknown;
  originalMessageId: unknown;
  triggeringMessageId: unknown;
}

/** Outbound chat commands. */
export const EChatCommand = {
  SendMessage: 'send_message',
  CancelMessage: 'cancel_message',
  RegenerateMessage: 'regenerate_message',
  AnswerQuestion: 'answer_question',
  TypingStarted: 'typing_started',
  TypingStopped: 'typing_stopped',
} as const;
export type EChatCommand = (typeof EChatCommand)[keyof typeof EChatCommand];

export interface SendMessageArgs {
  message: string;
  filePaths: string[];
  mentions?: { name: string; id: string }[];
  originalMessageId: string;
  dmUserIds?: string[];
  enableConnectors: boolean;
  threadRootId?: string;
  isBroadcast: boolean;
  mode: string;
  timezone: string;
}
