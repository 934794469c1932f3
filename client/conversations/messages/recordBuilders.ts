import { generateTimestamp } from '../../core/i18n/dateFormatting';
import { agentAuthorFields } from './agentIdentity';
import { errorNoticeId, responseSlotId } from './messageIds';
import {
  EDeliveryStatus,
  EMessageCategory,
  EMessageRole,
  EMessageType,
  type ContentPart,
  type MessageRecord,
  type SentMessageArgs,
} from './messageRecord';

/** A "new_message" event's fields (camelCase), as far as the stored record uses them. */
export type NewMessageFields = Partial<MessageRecord> & Record<string, unknown>;

function text(value: unknown): string | undefined {
  return typeof value === 'string' ? value : undefined;
}

function optionalId(value: unknown): string | null | undefined {
  return typeof value === 'string' ? value : value === null ? null : undefined;
}

function contentOf(value: unknown): ContentPart[] {
  return Array.isArray(value) ? (value as ContentPart[]) : [];
}

/** Time made by the client, written the way the service writes times. */
export function clientTimestamp(nowMs: number): string {
  return generateTimestamp(new Date(nowMs));
}

/** Fields every stored record takes from its "new_message" event. */
function storedFields(event: NewMessageFields) {
  return {
    id: String(event.id),
    type: 'text',
    content: contentOf(event.content),
    timestamp: text(event.timestamp) ?? '',
    editedAt: optionalId(event.editedAt) ?? null,
    isDeleted: false,
    threadRootId: optionalId(event.threadRootId),
    triggeringMessageId: optionalId(event.triggeringMessageId),
    threadRootPreview: text(event.threadRootPreview),
    isBroadcast: event.isBroadcast === true,
  };
}

/** The stored form of a user's "new_message". */
export function generateUserMessage(event: NewMessageFields): MessageRecord {
  return {
    ...storedFields(event),
    role: EMessageRole.User,
    userId: text(event.userId),
    userName: text(event.userName),
    userEmail: text(event.userEmail),
    originalMessageId: optionalId(event.originalMessageId),
  };
}

/** The stored form of the agent's "new_message". */
export function generateAiMessage(event: NewMessageFields): MessageRecord {
  return {
    ...storedFields(event),
    role: EMessageRole.Assistant,
    groundingMetadata: event.groundingMetadata,
    ...agentAuthorFields(),
  };
}

export interface SignedInAuthor {
  id: string;
  name?: string;
  email?: string;
}

/** The user's own message as shown before the service has it. */
export function buildOptimisticUserMessage(
  args: SentMessageArgs,
  author: SignedInAuthor,
  nowMs: number,
): MessageRecord {
  return {
    id: args.originalMessageId,
    content: [{ type: EMessageType.Text, text: args.message, streamIndex: 0 }],
    role: EMessageRole.User,
    type: 'text',
    timestamp: clientTimestamp(nowMs),
    editedAt: null,
    userId: author.id,
    userName: author.name,
    userEmail: author.email,
    category: EMessageCategory.Response,
    streamIndex: 0,
    triggeringMessageId: '',
    threadRootId: args.threadRootId,
    isEphemeral: true,
    isDeleted: false,
    deliveryStatus: EDeliveryStatus.Sending,
    sentArgs: args,
  };
}

export interface ErrorNoticeInput {
  originalMessageId?: string | null;
  triggeringMessageId?: string | null;
  threadRootId?: string | null;
  text: string;
}

/** A notice under the user's message saying that the answer failed. */
export function buildErrorNotice(input: ErrorNoticeInput, nowMs: number): MessageRecord {
  return {
    id: errorNoticeId(input.originalMessageId),
    content: [{ type: EMessageType.Text, text: input.text, streamIndex: 0 }],
    role: EMessageRole.System,
    type: 'text',
    timestamp: clientTimestamp(nowMs),
    editedAt: null,
    category: EMessageCategory.Error,
    streamIndex: 0,
    triggeringMessageId: input.triggeringMessageId || input.originalMessageId || '',
    isEphemeral: true,
    threadRootId: input.threadRootId ?? undefined,
    isDeleted: false,
    ...agentAuthorFields(),
  };
}

/** The placeholder of the agent's answer to `triggeringMessageId`. */
export function buildResponseSlot(
  triggeringMessageId: string,
  threadRootId: string | null | undefined,
  category: EMessageCategory,
  content: ContentPart[],
  nowMs: number,
): MessageRecord {
  return {
    id: responseSlotId(triggeringMessageId),
    content,
    role: EMessageRole.Assistant,
    type: 'text',
    timestamp: clientTimestamp(nowMs),
    editedAt: null,
    category,
    streamIndex: 0,
    triggeringMessageId,
    isEphemeral: true,
    threadRootId: threadRootId ?? undefined,
    isDeleted: false,
    ...agentAuthorFields(),
  };
}
