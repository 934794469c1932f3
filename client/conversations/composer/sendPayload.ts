import type { ChatSendInput } from '../chat/RoomChatController';
import type { AttachmentMap } from './composerState';
import { collectPeopleMentions } from './mentionMarkup';

export interface SendPayloadInput {
  text: string;
  attachments: AttachmentMap;
  /** A new client message id. */
  originalMessageId: string;
  model: string;
  enableConnectors: boolean;
  /** The box "Also send to …" is ticked; only counts in a thread view. */
  isBroadcast: boolean;
  threadRootId?: string | null;
  /** A new direct message's recipients; the first message makes the DM. */
  dmUserIds?: readonly string[];
}

/** What the composer hands to the send handler. */
export type ComposerSendMessage = ChatSendInput & { type: 'send_message' };

export function buildSendPayload(input: SendPayloadInput): ComposerSendMessage {
  const message = input.text.trim();
  const mentions = collectPeopleMentions(message);
  return {
    type: 'send_message',
    message,
    originalMessageId: input.originalMessageId,
    filePaths: Object.keys(input.attachments),
    ...(mentions.length > 0 ? { mentions } : {}),
    enableConnectors: input.enableConnectors,
    isBroadcast: Boolean(input.threadRootId) && input.isBroadcast,
    ...(input.threadRootId ? { threadRootId: input.threadRootId } : {}),
    mode: input.model,
    ...(input.dmUserIds?.length ? { dmUserIds: [...input.dmUserIds] } : {}),
  };
}
