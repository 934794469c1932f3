import { isDmCode } from '../rooms/channelSearch';
import type { SearchFilter } from '../core/navigation/searchFilter';
import type { DMPerson } from '../rooms/dms/useDMActions';
import type { SearchRequest, SearchResult } from './searchApi';

/** A filter scopes the search when it names a conversation, conversations or authors. */
export function isScopedFilter(filter: SearchFilter | undefined): boolean {
  return !!filter && (!!filter.channelId || !!filter.channelIds?.length || !!filter.from?.length);
}

/**
 * The request for a query and a filter. Unscoped searches ask for conversations and people too;
 * scoped ones (a conversation, or authors) for messages only.
 */
export function searchRequest(q: string, filter: SearchFilter | undefined): SearchRequest {
  const scoped = isScopedFilter(filter);
  return {
    q: q.trim(),
    ...(filter?.channelType ? { channelType: filter.channelType } : {}),
    ...(filter?.channelId ? { channelId: filter.channelId } : {}),
    ...(filter?.channelIds?.length ? { channelIds: filter.channelIds } : {}),
    ...(filter?.from?.length ? { from: filter.from } : {}),
    includeChannel: !scoped,
    includePeople: !scoped,
  };
}

/** Whether a result's conversation opens in the direct-messages tab. */
export function isDirectMessageType(channelType: string | undefined): boolean {
  return isDmCode(channelType);
}

/** The person a people result stands for, or null for other results. */
export function personOfResult(result: SearchResult): DMPerson | null {
  const id = result.userId;
  if (result.resultType !== 'person' || !id) return null;
  return {
    id,
    name: result.name ?? null,
    email: result.email ?? null,
    handle: result.handle ?? null,
    picture: result.picture ?? null,
  };
}
