import type { MessageRecord } from '../messages/messageRecord';
import { newestHistoryId, type HistoryEntry, type HistoryPageParam } from './historyPages';
import type { HistoryPageResponse } from './messagesApi';

/**
 * How many newer pages a catch-up reads to join the latest page to what is already loaded. Past
 * this (over 500 messages missed) the loaded pages are given up for the latest page alone.
 */
export const MAX_CATCH_UP_PAGES = 10;

export type PageReader = (param: HistoryPageParam) => Promise<HistoryPageResponse>;

export type CatchUpPlan =
  /** Nothing was loaded, or the gap was too wide: the latest page replaces the history. */
  | { kind: 'replace'; latest: HistoryPageResponse }
  /** The unseen messages, oldest first, to be merged into the loaded pages. */
  | { kind: 'merge'; records: MessageRecord[]; latest: HistoryPageResponse };

function idsOf(page: HistoryPageResponse): string[] {
  return page.messages.map((record) => record.id).sort();
}

/**
 * Reads what was missed since `entry` was last up to date: the latest page, and when that page
 * does not reach back to the newest loaded message, the pages after that message until the two
 * meet. Every record read is returned so that nothing between the loaded pages and the latest
 * page is left out.
 */
export async function planCatchUp(
  entry: HistoryEntry | undefined,
  readPage: PageReader,
): Promise<CatchUpPlan> {
  const latest = await readPage({ direction: 'before' });
  const newest = newestHistoryId(entry);
  if (newest === undefined) return { kind: 'replace', latest };

  const latestIds = idsOf(latest);
  const latestFirst = latestIds[0];
  // The latest page reaches back past everything loaded: it is the better history on its own.
  const oldest = entry?.pages[0]?.messageIds[0];
  if (latestFirst !== undefined && oldest !== undefined && oldest >= latestFirst) {
    return { kind: 'replace', latest };
  }
  const records: MessageRecord[] = [];
  const gap =
    latestFirst !== undefined && latestFirst > newest && Boolean(latest.nextBeforeMessageId);
  if (gap) {
    let anchor = newest;
    let met = false;
    for (let read = 0; read < MAX_CATCH_UP_PAGES && !met; read++) {
      const page = await readPage({ direction: 'after', anchorMessageId: anchor });
      const ids = idsOf(page);
      records.push(...page.messages.filter((record) => record.id < latestFirst));
      const last = ids.at(-1);
      met = !page.nextAfterMessageId || last === undefined || last >= latestFirst;
      if (!met) anchor = page.nextAfterMessageId ?? last ?? anchor;
    }
    if (!met) return { kind: 'replace', latest };
  }
  records.push(...latest.messages);
  return { kind: 'merge', records, latest };
}
