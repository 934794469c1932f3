import type { SearchResult } from '../../search/searchApi';
import type { ListedRoom } from './folders';

/** Quiet time after the last keystroke before the service is asked. */
export const LIST_SEARCH_DEBOUNCE_MS = 300;

export type ListSearchRow =
  | { kind: 'room'; key: string; time: number; listed: ListedRoom }
  | { kind: 'result'; key: string; time: number; result: SearchResult };

const timeOf = (iso: string | null | undefined) => {
  const time = iso ? Date.parse(iso) : NaN;
  return Number.isFinite(time) ? time : 0;
};

/** One entry per thing a result stands for: a message, a room or a person. */
function resultKey(result: SearchResult): string {
  if (result.resultType === 'person') return `person:${result.userId ?? result.email ?? ''}`;
  if (result.messageId) return `message:${result.messageId}`;
  return `room:${result.channelId ?? ''}`;
}

/**
 * What a list shows while its search box holds text: the rooms of the list that match, and the
 * service's results for the rest — people, and matches in rooms that did not match here (a room
 * already shown is not shown twice) — newest first, a room by its last change and a result by
 * when it was made (or last, when it does not say).
 */
export function mergeListSearch(
  local: readonly ListedRoom[],
  server: readonly SearchResult[],
): ListSearchRow[] {
  const shownRooms = new Set(local.map(({ room }) => room.id));
  const rows: ListSearchRow[] = local.map((listed) => ({
    kind: 'room',
    key: `room:${listed.room.id}`,
    time: timeOf(listed.room.updatedOn),
    listed,
  }));
  const seen = new Set<string>();
  for (const result of server) {
    const isPerson = result.resultType === 'person';
    if (!isPerson && (!result.channelId || shownRooms.has(result.channelId))) continue;
    const key = resultKey(result);
    if (seen.has(key)) continue;
    seen.add(key);
    rows.push({ kind: 'result', key, time: timeOf(result.createdAt), result });
  }
  // Stable: equal times keep the order above (local rooms first, results as the service sent).
  return rows.sort((a, b) => b.time - a.time);
}
