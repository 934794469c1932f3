/** The shape of a history entry: pages of message ids, oldest page first. */

export type HistoryDirection = 'before' | 'after' | 'around';

export interface HistoryPage {
  /** Ascending (plain string order). */
  messageIds: string[];
  /** Anchor of the next older page; absent when the history ends on that side. */
  nextBeforeMessageId?: string | null;
  /** Anchor of the next newer page; absent when the history ends on that side. */
  nextAfterMessageId?: string | null;
}

export interface HistoryPageParam {
  direction: HistoryDirection;
  anchorMessageId?: string;
  /**
   * For a fetched page without an anchor (the latest page, catch-up pages): its first id when it
   * was fetched, which names its raw page. Pages made by live inserts carry neither this nor an
   * anchor and have no raw page.
   */
  firstMessageId?: string;
}

export interface HistoryEntry {
  pages: HistoryPage[];
  pageParams: HistoryPageParam[];
}

export const LATEST_PAGE_PARAM: HistoryPageParam = Object.freeze({ direction: 'before' });

/** Around the target when there is one, else the latest page. */
export function initialPageParam(targetMessageId?: string | null): HistoryPageParam {
  return targetMessageId
    ? { direction: 'around', anchorMessageId: targetMessageId }
    : { direction: 'before' };
}

/** Whether the page was fetched, and so has a raw page holding its records. */
export function hasRawPage(param: HistoryPageParam): boolean {
  return param.anchorMessageId !== undefined || param.firstMessageId !== undefined;
}

export function isHistoryEntry(value: unknown): value is HistoryEntry {
  if (typeof value !== 'object' || value === null) return false;
  const entry = value as Partial<HistoryEntry>;
  return (
    Array.isArray(entry.pages) &&
    Array.isArray(entry.pageParams) &&
    entry.pages.length === entry.pageParams.length &&
    entry.pages.every((page) => Array.isArray(page?.messageIds))
  );
}

/**
 * Pages with every id that already occurs in an earlier page removed. Pages that lose nothing are
 * returned as they are (same object).
 */
export function dedupePagesKeepingFirst(pages: readonly HistoryPage[]): HistoryPage[] {
  const seen = new Set<string>();
  return pages.map((page) => {
    let kept: string[] | undefined;
    page.messageIds.forEach((id, index) => {
      if (seen.has(id)) {
        kept ??= page.messageIds.slice(0, index);
        return;
      }
      seen.add(id);
      kept?.push(id);
    });
    return kept ? { ...page, messageIds: kept } : page;
  });
}

/** Every page's ids in order, each id once (its first occurrence). */
export function flattenHistoryIds(entry: HistoryEntry | undefined): string[] {
  if (!entry) return [];
  return dedupePagesKeepingFirst(entry.pages).flatMap((page) => page.messageIds);
}

/** The newest id the entry holds. */
export function newestHistoryId(entry: HistoryEntry | undefined): string | undefined {
  let newest: string | undefined;
  for (const page of entry?.pages ?? []) {
    const last = page.messageIds.at(-1);
    if (last !== undefined && (newest === undefined || last > newest)) newest = last;
  }
  return newest;
}
