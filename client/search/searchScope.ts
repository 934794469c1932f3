import { isDmCode } from '../rooms/channelSearch';
import type { SearchFilter } from '../core/navigation/searchFilter';
import type { SearchRequest } from './searchApi';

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
