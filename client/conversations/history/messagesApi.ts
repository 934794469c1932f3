import { apiRequest, versionedPath } from '../../core/api';
import { withAgentAuthorDefaults } from '../messages/agentIdentity';
import type { MessageRecord } from '../messages/messageRecord';
import type { HistoryDirection } from './historyPages';

export const MESSAGES_PATH = '/api/messages';
export const HISTORY_PAGE_SIZE = 50;

// Ids come from the service and from links; encoding keeps a stray "/" or "?" from reaching
// another path.
const segment = encodeURIComponent;

export interface HistoryRequest {
  direction: HistoryDirection;
  anchorMessageId?: string;
  limit?: number;
}

/** One page of history as the client keeps it: records converted and given their author. */
export interface HistoryPageResponse {
  messages: MessageRecord[];
  /** Thread pages only: the thread's root. */
  replyRootMessage?: MessageRecord;
  nextBeforeMessageId?: string;
  nextAfterMessageId?: string;
}

interface HistoryBody {
  conversation?: { messages?: unknown; replyRootMessage?: unknown } | null;
  nextBeforeMessageId?: unknown;
  nextAfterMessageId?: unknown;
}

function queryString(pairs: ReadonlyArray<readonly [string, string | number | undefined]>): string {
  const parts: string[] = [];
  for (const [key, value] of pairs) {
    if (value === undefined || value === '') continue;
    parts.push(`${key}=${encodeURIComponent(String(value))}`);
  }
  return parts.length ? `?${parts.join('&')}` : '';
}

function isRecord(value: unknown): value is MessageRecord {
  return (
    typeof value === 'object' &&
    value !== null &&
    typeof (value as { id?: unknown }).id === 'string'
  );
}

export function normalizeMessage(value: MessageRecord): MessageRecord {
  return withAgentAuthorDefaults({
    ...value,
    content: Array.isArray(value.content) ? value.content : [],
  });
}

function nextId(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

function toPage(body: HistoryBody): HistoryPageResponse {
  const list = body.conversation?.messages;
  const root = body.conversation?.replyRootMessage;
  return {
    messages: Array.isArray(list) ? list.filter(isRecord).map(normalizeMessage) : [],
    ...(isRecord(root) ? { replyRootMessage: normalizeMessage(root) } : {}),
    nextBeforeMessageId: nextId(body.nextBeforeMessageId),
    nextAfterMessageId: nextId(body.nextAfterMessageId),
  };
}

async function readHistoryPage(
  path: string,
  request: HistoryRequest,
  repliesView: boolean | undefined,
  signal: AbortSignal | undefined,
): Promise<HistoryPageResponse> {
  const query = queryString([
    ['limit', request.limit ?? HISTORY_PAGE_SIZE],
    ['direction', request.direction],
    ['anchor_message_id', request.anchorMessageId],
    ['include_deleted', 'false'],
    ['replies_view', repliesView === undefined ? undefined : String(repliesView)],
  ]);
  const body = await apiRequest<HistoryBody>(versionedPath(path) + query, { signal });
  return toPage(body ?? {});
}

/** A page of a room's history; "before" without an anchor is the latest page. */
export function getMessages(
  roomId: string,
  request: HistoryRequest & { repliesView: boolean },
  signal?: AbortSignal,
): Promise<HistoryPageResponse> {
  return readHistoryPage(
    `${MESSAGES_PATH}/${segment(roomId)}/history`,
    request,
    request.repliesView,
    signal,
  );
}

/** A page of one thread's replies, with the thread's root. */
export function getReplyMessages(
  roomId: string,
  threadRootId: string,
  request: HistoryRequest,
  signal?: AbortSignal,
): Promise<HistoryPageResponse> {
  return readHistoryPage(
    `${MESSAGES_PATH}/${segment(roomId)}/replies/${segment(threadRootId)}/history`,
    request,
    undefined,
    signal,
  );
}

export async function getMessage(
  roomId: string,
  messageId: string,
  signal?: AbortSignal,
): Promise<MessageRecord | undefined> {
  const body = await apiRequest<{ message?: unknown }>(
    versionedPath(`${MESSAGES_PATH}/${segment(roomId)}/${segment(messageId)}`),
    { signal },
  );
  return isRecord(body?.message) ? normalizeMessage(body.message) : undefined;
}

export interface EditMessageBody {
  messageText: string;
  /** Attachments kept from the message. */
  existingAttachments: string[];
  /** Paths of new attachments, each with a leading "/". */
  filePaths: string[];
}

export async function editMessage(
  roomId: string,
  messageId: string,
  body: EditMessageBody,
): Promise<void> {
  await apiRequest(
    versionedPath(`${MESSAGES_PATH}/${segment(roomId)}/edit/${segment(messageId)}`),
    { method: 'PATCH', body: { ...body } },
  );
}
