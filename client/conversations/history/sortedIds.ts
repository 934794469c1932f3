import type { HistoryEntry, HistoryPage, HistoryPageParam } from './historyPages';

/** Ids compare as plain strings: their string order is their time order. */

/** Index of the first id not less than `id` (the list's length when there is none). */
export function lowerBound(list: readonly string[], id: string): number {
  let low = 0;
  let high = list.length;
  while (low < high) {
    const mid = (low + high) >>> 1;
    if (list[mid] < id) low = mid + 1;
    else high = mid;
  }
  return low;
}

export interface Sorted1dResult {
  status: 'inserted' | 'removed' | 'duplicate' | 'not_found';
  /** The new list; the same array when nothing changed. */
  list: readonly string[];
}

export function insertToSorted1dList(list: readonly string[], id: string): Sorted1dResult {
  const at = lowerBound(list, id);
  if (list[at] === id) return { status: 'duplicate', list };
  return { status: 'inserted', list: [...list.slice(0, at), id, ...list.slice(at)] };
}

export function removeFromSorted1dList(list: readonly string[], id: string): Sorted1dResult {
  const at = lowerBound(list, id);
  if (list[at] !== id) return { status: 'not_found', list };
  return { status: 'removed', list: [...list.slice(0, at), ...list.slice(at + 1)] };
}

export interface Sorted2dResult {
  /**
   * "beyond_loaded": the id lies past an end of the loaded history that still has a page to fetch
   * on that side; it is left for that fetch, since inserting it would hide the messages between.
   */
  status: 'inserted' | 'removed' | 'duplicate' | 'not_found' | 'beyond_loaded';
  /** The new entry; the same object when nothing changed. */
  entry: HistoryEntry | undefined;
}

// An empty page only ever stands alone (a history with no messages), so this finds the page's
// last id, or that of the nearest non-empty page before it.
function lastIdAt(pages: readonly HistoryPage[], index: number): string | undefined {
  for (let i = index; i >= 0; i--) {
    const last = pages[i].messageIds.at(-1);
    if (last !== undefined) return last;
  }
  return undefined;
}

/** The first page whose last id is not less than `id`, or the last page when there is none. */
function findPage(pages: readonly HistoryPage[], id: string): number {
  let low = 0;
  let high = pages.length - 1;
  while (low < high) {
    const mid = (low + high) >>> 1;
    const last = lastIdAt(pages, mid);
    if (last === undefined || last < id) low = mid + 1;
    else high = mid;
  }
  return low;
}

/** Moves the page's markers onto its ends, for the sides its direction pages towards. */
function withBoundaries(page: HistoryPage, param: HistoryPageParam): HistoryPage {
  const first = page.messageIds[0];
  const last = page.messageIds.at(-1);
  let result = page;
  const older = param.direction === 'before' || param.direction === 'around';
  const newer = param.direction === 'after' || param.direction === 'around';
  if (older && page.nextBeforeMessageId && first !== undefined) {
    result = { ...result, nextBeforeMessageId: first };
  }
  if (newer && page.nextAfterMessageId && last !== undefined) {
    result = { ...result, nextAfterMessageId: last };
  }
  return result;
}

function replacePage(entry: HistoryEntry, index: number, page: HistoryPage): HistoryEntry {
  const pages = entry.pages.slice();
  pages[index] = withBoundaries(page, entry.pageParams[index]);
  return { pages, pageParams: entry.pageParams };
}

/**
 * Inserts an id into the page where it belongs. A missing or empty entry gets one page holding
 * just the id.
 */
export function insertToSorted2dList(entry: HistoryEntry | undefined, id: string): Sorted2dResult {
  if (!entry || entry.pages.length === 0) {
    return {
      status: 'inserted',
      entry: { pages: [{ messageIds: [id] }], pageParams: [{ direction: 'before' }] },
    };
  }
  const { pages } = entry;
  const index = findPage(pages, id);
  const page = pages[index];
  const at = lowerBound(page.messageIds, id);
  if (page.messageIds[at] === id) return { status: 'duplicate', entry };
  const pastNewest = index === pages.length - 1 && at === page.messageIds.length;
  if (pastNewest && page.nextAfterMessageId && page.messageIds.length > 0) {
    return { status: 'beyond_loaded', entry };
  }
  const beforeOldest = index === 0 && at === 0;
  if (beforeOldest && page.nextBeforeMessageId && page.messageIds.length > 0) {
    return { status: 'beyond_loaded', entry };
  }
  const messageIds = [...page.messageIds.slice(0, at), id, ...page.messageIds.slice(at)];
  return { status: 'inserted', entry: replacePage(entry, index, { ...page, messageIds }) };
}

/**
 * Removes an id from every page that holds it. A page left empty goes with its parameter; when it
 * was the oldest (or newest) page and more could be fetched beyond it, its neighbour takes over
 * that marker so the rest of the history stays reachable.
 */
export function removeFromSorted2dList(
  entry: HistoryEntry | undefined,
  id: string,
): Sorted2dResult {
  if (!entry || entry.pages.length === 0) return { status: 'not_found', entry };
  let pages = entry.pages.slice();
  let pageParams = entry.pageParams.slice();
  let found = false;
  for (let index = findPage(pages, id); index < pages.length; index++) {
    const page = pages[index];
    if (page.messageIds.length > 0 && page.messageIds[0] > id) break;
    const at = lowerBound(page.messageIds, id);
    if (page.messageIds[at] !== id) continue;
    found = true;
    const messageIds = [...page.messageIds.slice(0, at), ...page.messageIds.slice(at + 1)];
    pages[index] = withBoundaries({ ...page, messageIds }, pageParams[index]);
  }
  if (!found) return { status: 'not_found', entry };

  const emptied = pages.map((page) => page.messageIds.length === 0);
  if (emptied.some(Boolean)) {
    const keepAlone =
      pages.length === 1 && (pages[0].nextBeforeMessageId || pages[0].nextAfterMessageId);
    if (!keepAlone) {
      const olderMarker = pages[0].nextBeforeMessageId && emptied[0];
      const newerMarker = pages.at(-1)?.nextAfterMessageId && emptied.at(-1);
      pageParams = pageParams.filter((_param, index) => !emptied[index]);
      pages = pages.filter((_page, index) => !emptied[index]);
      if (olderMarker && pages.length > 0) {
        pages[0] = { ...pages[0], nextBeforeMessageId: pages[0].messageIds[0] };
      }
      if (newerMarker && pages.length > 0) {
        const last = pages.length - 1;
        pages[last] = { ...pages[last], nextAfterMessageId: pages[last].messageIds.at(-1) };
      }
    }
  }
  return { status: 'removed', entry: { pages, pageParams } };
}
