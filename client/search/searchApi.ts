import { apiRequest, versionedPath } from '../core/api';
import { MESSAGES_PATH } from '../conversations/history/messagesApi';

export { ESearchChannelType } from '../rooms/channelSearch';

export const SEARCH_PAGE_SIZE = 20;
/** The service takes at most this many conversations and authors. */
export const MAX_SCOPE_IDS = 10;

export interface SearchResult {
  resultType: 'message' | 'channel' | 'person' | (string & {});
  channelId?: string;
  channelName?: string;
  channelType?: string;
  messageId?: string;
  threadRootId?: string | null;
  threadRootPreview?: string | null;
  authorId?: string;
  authorName?: string;
  authorEmail?: string;
  snippet?: string;
  createdAt?: string;
  userId?: string;
  name?: string;
  email?: string;
  handle?: string;
  picture?: string | null;
}

export interface SearchPage {
  results: SearchResult[];
  nextCursor?: string;
}

export interface SearchRequest {
  q: string;
  limit?: number;
  channelType?: string;
  channelId?: string;
  channelIds?: readonly string[];
  from?: readonly string[];
  includeChannel?: boolean;
  includePeople?: boolean;
  cursor?: string;
}

/** The query of a search: optional keys only when set, lists cut to the first ten. */
export function searchQuery(request: SearchRequest): string {
  const pairs: [string, string][] = [
    ['q', request.q],
    ['limit', String(request.limit ?? SEARCH_PAGE_SIZE)],
  ];
  if (request.channelType) pairs.push(['channel_type', request.channelType]);
  if (request.channelId) pairs.push(['channel_id', request.channelId]);
  if (request.channelIds?.length)
    pairs.push(['channel_ids', request.channelIds.slice(0, MAX_SCOPE_IDS).join(',')]);
  if (request.from?.length) pairs.push(['from', request.from.slice(0, MAX_SCOPE_IDS).join(',')]);
  if (request.includeChannel !== undefined)
    pairs.push(['include_channel', String(request.includeChannel)]);
  if (request.includePeople !== undefined)
    pairs.push(['include_people', String(request.includePeople)]);
  if (request.cursor) pairs.push(['cursor', request.cursor]);
  return pairs.map(([k, v]) => `${k}=${encodeURIComponent(v)}`).join('&');
}

export async function searchMessages(
  request: SearchRequest,
  signal?: AbortSignal,
): Promise<SearchPage> {
  const body = await apiRequest<{ results?: unknown; nextCursor?: unknown }>(
    `${versionedPath(`${MESSAGES_PATH}/search`)}?${searchQuery(request)}`,
    { signal },
  );
  const results = Array.isArray(body?.results)
    ? (body.results as SearchResult[]).filter((r) => r && typeof r.resultType === 'string')
    : [];
  const next =
    typeof body?.nextCursor === 'string' && body.nextCursor ? body.nextCursor : undefined;
  return { results, ...(next ? { nextCursor: next } : {}) };
}
