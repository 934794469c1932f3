import type { SearchFilter } from '../core/navigation/searchFilter';
import { ESearchChannelType, matchesSearchChannelType } from '../rooms/channelSearch';
import { MAX_SCOPE_IDS } from './searchApi';

/** What the search screen knows about a chosen conversation, to check it against a type. */
export interface ChosenConversation {
  id: string;
  name: string;
  channelType?: string | null;
  memberCount?: number | null;
}

/** The type chips: "all" and the conversation types of the filter. */
export type SearchTypeChoice = 'all' | ESearchChannelType;

/** A filter with nothing left in it is no filter (the route drops it). */
function tidy(filter: SearchFilter): SearchFilter | undefined {
  const out: SearchFilter = {};
  if (filter.channelId) out.channelId = filter.channelId;
  if (filter.channelIds?.length) out.channelIds = filter.channelIds;
  if (filter.channelType) out.channelType = filter.channelType;
  if (filter.from?.length) out.from = filter.from;
  if (filter.includeChannel !== undefined) out.includeChannel = filter.includeChannel;
  if (filter.includePeople !== undefined) out.includePeople = filter.includePeople;
  return Object.keys(out).length > 0 ? out : undefined;
}

/**
 * Choosing a type keeps only the chosen conversations of that type (one that cannot be described
 * fits "all" only) and drops the single conversation a scoped search started from.
 */
export function withType(
  filter: SearchFilter | undefined,
  type: SearchTypeChoice,
  describe: (id: string) => ChosenConversation | undefined,
): SearchFilter | undefined {
  const rest: SearchFilter = { ...filter };
  delete rest.channelId;
  delete rest.channelType;
  if (type !== 'all') {
    rest.channelType = type;
    rest.channelIds = (rest.channelIds ?? []).filter((id) => {
      const known = describe(id);
      return !!known && matchesSearchChannelType(type, known.channelType, known.memberCount);
    });
  }
  return tidy(rest);
}

/** The people chosen in "From" become the authors of the filter. */
export function withAuthors(
  filter: SearchFilter | undefined,
  ids: readonly string[],
): SearchFilter | undefined {
  return tidy({ ...filter, from: ids.slice(0, MAX_SCOPE_IDS) });
}

/** The conversations chosen in "In" replace the one a scoped search started from. */
export function withConversations(
  filter: SearchFilter | undefined,
  ids: readonly string[],
): SearchFilter | undefined {
  const rest: SearchFilter = { ...filter, channelIds: ids.slice(0, MAX_SCOPE_IDS) };
  delete rest.channelId;
  return tidy(rest);
}

/** Adds an id at the end, or takes it out when chosen already; an eleventh is not added. */
export function toggled(list: readonly string[], id: string): string[] {
  if (list.includes(id)) return list.filter((x) => x !== id);
  return list.length >= MAX_SCOPE_IDS ? [...list] : [...list, id];
}

/** The "In" chip's text while no conversation is chosen, by the chosen type. */
export function anyConversationKey(type: string | undefined): string {
  switch (type) {
    case ESearchChannelType.Dm:
      return 'search.anyDm';
    case ESearchChannelType.Private:
      return 'search.anyPrivate';
    case ESearchChannelType.Shared:
      return 'search.anyShared';
    case ESearchChannelType.Channel:
      return 'search.anyChannel';
    default:
      return 'search.anywhere';
  }
}

/** The ids a chip shows: the route's when the chip has no choice of its own yet. */
export function chosenIds(
  filter: SearchFilter | undefined,
  field: 'from' | 'channelIds',
): string[] {
  if (field === 'channelIds') {
    if (filter?.channelIds?.length) return filter.channelIds.slice(0, MAX_SCOPE_IDS);
    return filter?.channelId ? [filter.channelId] : [];
  }
  return filter?.from?.slice(0, MAX_SCOPE_IDS) ?? [];
}
