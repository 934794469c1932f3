/** What a search is narrowed to (query key "filter" of the search routes, as JSON). */
export interface SearchFilter {
  channelId?: string;
  channelIds?: string[];
  channelType?: string;
  from?: string[];
  includeChannel?: boolean;
  includePeople?: boolean;
}

const TEXT_FIELDS = ['channelId', 'channelType'] as const;
const LIST_FIELDS = ['channelIds', 'from'] as const;
const FLAG_FIELDS = ['includeChannel', 'includePeople'] as const;

/** The fields of the right type, in a fixed order; undefined when none is left. */
function keptFields(value: Record<string, unknown>): SearchFilter | undefined {
  const out: SearchFilter = {};
  for (const key of TEXT_FIELDS) {
    if (typeof value[key] === 'string') out[key] = value[key];
  }
  for (const key of LIST_FIELDS) {
    const list = value[key];
    if (Array.isArray(list) && list.length > 0 && list.every((x) => typeof x === 'string')) {
      out[key] = [...list];
    }
  }
  for (const key of FLAG_FIELDS) {
    if (typeof value[key] === 'boolean') out[key] = value[key];
  }
  return Object.keys(out).length > 0 ? out : undefined;
}

/** The filter as query text, or undefined when it narrows nothing. */
export function encodeSearchFilter(filter: SearchFilter | null | undefined): string | undefined {
  if (!filter) return undefined;
  const kept = keptFields(filter as Record<string, unknown>);
  return kept ? JSON.stringify(kept) : undefined;
}

/**
 * Reads the filter from its query value (the first one when the key repeats). Anything that is
 * not a JSON object, or whose fields all have the wrong type, is no filter.
 */
export function parseSearchFilter(
  value: string | readonly string[] | null | undefined,
): SearchFilter | undefined {
  const text = typeof value === 'string' ? value : value?.[0];
  if (!text) return undefined;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return undefined;
  }
  if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) return undefined;
  return keptFields(parsed as Record<string, unknown>);
}
