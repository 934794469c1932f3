/** The message record every conversation screen shows, and the vocabulary of its parts. */

import type { SendMessageArgs } from '../realtime/chatEvents';

/** What the client sent for an optimistic message, kept on it so that Retry can send it again. */
export type SentMessageArgs = SendMessageArgs;

export const EMessageRole = {
  User: 'user',
  Assistant: 'assistant',
  /** Only for notices the client makes itself. */
  System: 'system',
} as const;
export type EMessageRole = (typeof EMessageRole)[keyof typeof EMessageRole];

/** Kinds of content part. */
export const EMessageType = {
  Text: 'text',
  Media: 'media',
  File: 'file',
  Code: 'code',
  CodeResult: 'code_result',
  ToolUse: 'tool_use',
  ToolResult: 'tool_result',
  Thinking: 'thinking',
} as const;
export type EMessageType = (typeof EMessageType)[keyof typeof EMessageType];

/** Subtypes of text parts that change how they are drawn. */
export const ETextSubtype = {
  StepStart: 'step_start',
  StepEnd: 'step_end',
  StepUpdate: 'step_update',
  Thinking: 'thinking',
  ToolUse: 'tool_use',
  ToolResult: 'tool_result',
  AskUser: 'ask_user',
} as const;
export type ETextSubtype = (typeof ETextSubtype)[keyof typeof ETextSubtype];

/** How a record is drawn; set by the client. */
export const EMessageCategory = {
  Response: 'response',
  PendingStatus: 'pending_status',
  Status: 'status',
  Rationale: 'rationale',
  ResponseSlot: 'response_slot',
  Error: 'error',
} as const;
export type EMessageCategory = (typeof EMessageCategory)[keyof typeof EMessageCategory];

export const EMediaState = {
  Active: 'active',
  Hidden: 'hidden',
  Removed: 'removed',
  Unsupported: 'unsupported',
  PendingConversion: 'pending_conversion',
  Invalid: 'invalid',
} as const;
export type EMediaState = (typeof EMediaState)[keyof typeof EMediaState];

/** The result of the agent's code run that counts as success; any other outcome is an error. */
export const CODE_OUTCOME_OK = 'OUTCOME_OK';

/**
 * Where the user's own message stands before the service has it. Absent once the service has
 * accepted it (and on every record that is not an optimistic one).
 */
export const EDeliveryStatus = {
  Sending: 'sending',
  /** No acceptance in time, the connection dropped right after sending, or the send failed. */
  NotSent: 'not_sent',
} as const;
export type EDeliveryStatus = (typeof EDeliveryStatus)[keyof typeof EDeliveryStatus];

export type QuestionOption =
  string | { value: string; label: string; description?: string; preview?: string };

export interface QuestionField {
  type: 'text' | 'number' | 'toggle' | 'select' | 'radio' | 'chips' | (string & {});
  name: string;
  label: string;
  placeholder?: string;
  required?: boolean;
  default?: unknown;
  options?: QuestionOption[];
  multi?: boolean;
}

/**
 * One part of a message body. Which fields are present depends on `type`; parts keep whatever
 * else the service sends (attachment details, transforms) for the renderers.
 */
export interface ContentPart {
  type: EMessageType | (string & {});
  text?: string;
  msgType?: ETextSubtype | (string & {});
  isComplete?: boolean;
  // Agent questions.
  options?: QuestionOption[];
  questionId?: string;
  fields?: QuestionField[];
  // Code and code results.
  code?: string;
  language?: string;
  outcome?: string;
  output?: string;
  // Media and files.
  attachmentId?: string;
  fileName?: string;
  mimeType?: string;
  mediaState?: EMediaState | (string & {});
  streamIndex?: number;
  [field: string]: unknown;
}

export interface ReactionEntry {
  users: string[];
  count?: number;
  [field: string]: unknown;
}

export interface ReplyMetadata {
  totalReplyCount?: number;
  firstParticipantIds?: string[];
  uniqueParticipantCount?: number;
  lastActivityAt?: string;
  aiSummary?: string | null;
}

export interface ReplyMembership {
  lastReadMessageId?: string | null;
  notificationLevel?: string;
  lastReadCount?: number;
}

export interface MessageRecord {
  /** Compared as plain strings; their string order is their time order. */
  id: string;
  role: EMessageRole | (string & {});
  type: string;
  content: ContentPart[];
  timestamp: string;
  editedAt?: string | null;
  isDeleted?: boolean;
  userId?: string;
  userName?: string;
  userEmail?: string;
  threadRootId?: string | null;
  triggeringMessageId?: string | null;
  originalMessageId?: string | null;
  threadRootPreview?: string;
  isBroadcast?: boolean;
  groundingMetadata?: unknown;
  reactions?: Record<string, ReactionEntry>;
  replyMetadata?: ReplyMetadata;
  replyMembership?: ReplyMembership;
  // Client-side fields.
  category?: EMessageCategory | (string & {});
  isEphemeral?: boolean;
  streamIndex?: number;
  deliveryStatus?: EDeliveryStatus;
  sentArgs?: SentMessageArgs;
}
