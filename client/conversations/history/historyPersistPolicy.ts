import { hashKey, type QueryKey } from '@tanstack/react-query';
import {
  registerPersistPolicy,
  type DehydratedQuery,
  type PersistPolicy,
} from '../../core/query/persistPolicies';
import { hasRawPage, isHistoryEntry, type HistoryEntry } from './historyPages';
import { MessageQueryKeys } from './messageQueryKeys';

/**
 * Pages of one history kept in the persisted cache: enough to show a room at once after a
 * restart (its view reloads the first page anyway), not its whole scroll-back.
 */
export const MAX_PERSISTED_HISTORY_PAGES = 3;

const VIEWS = new Set(['repliesView', 'noRepliesView']);

function isHistoryKey(key: QueryKey): boolean {
  return (
    key.length === 5 && key[0] === 'messages' && key[1] === 'messages' && VIEWS.has(String(key[4]))
  );
}

function isRawPageKey(key: QueryKey): boolean {
  return key[0] === 'messages' && key[1] === 'messages' && key[2] === 'rawMessagesV2';
}

function isSearchKey(key: QueryKey): boolean {
  return key[0] === 'messages' && key[1] === 'search';
}

/** A history and its raw pages share one name. */
function historyUnit(roomId: unknown, threadRootId: unknown, repliesView: boolean): string {
  return `messages-history:${JSON.stringify([roomId, threadRootId || 'root', repliesView])}`;
}

function unitOf(query: DehydratedQuery): string | undefined {
  const key = query.queryKey;
  if (isHistoryKey(key)) return historyUnit(key[2], key[3], key[4] === 'repliesView');
  if (isRawPageKey(key)) return historyUnit(key[3], key[4], key[5] === true);
  return undefined;
}

/** The newest pages of an entry; the oldest kept page says that older ones can be fetched. */
function newestPages(entry: HistoryEntry): HistoryEntry {
  if (entry.pages.length <= MAX_PERSISTED_HISTORY_PAGES) return entry;
  const pages = entry.pages.slice(-MAX_PERSISTED_HISTORY_PAGES);
  const pageParams = entry.pageParams.slice(-MAX_PERSISTED_HISTORY_PAGES);
  const first = pages[0];
  if (first.messageIds.length > 0)
    pages[0] = { ...first, nextBeforeMessageId: first.messageIds[0] };
  return { pages, pageParams };
}

function rawPageHashes(key: QueryKey, entry: HistoryEntry): string[] {
  const [, , roomId, thread, view] = key as [string, string, string, string, string];
  const threadRootId = thread === 'root' ? null : thread;
  return entry.pageParams
    .filter(hasRawPage)
    .map((param) =>
      hashKey(
        MessageQueryKeys.rawMessages(
          roomId,
          threadRootId,
          view === 'repliesView',
          param.direction,
          param.anchorMessageId,
          param.firstMessageId,
        ),
      ),
    );
}

/**
 * Histories go to storage with their newest pages and exactly the raw pages those need: a
 * history is only useful together with its raw pages, and raw pages only with their history.
 * Search results are never written.
 */
function select(queries: readonly DehydratedQuery[]): DehydratedQuery[] {
  const present = new Set(
    queries.filter((query) => isRawPageKey(query.queryKey)).map((query) => query.queryHash),
  );
  const neededRawPages = new Set<string>();
  const kept: DehydratedQuery[] = [];
  for (const query of queries) {
    if (isSearchKey(query.queryKey) || isRawPageKey(query.queryKey)) continue;
    const data: unknown = query.state.data;
    if (!isHistoryKey(query.queryKey) || !isHistoryEntry(data)) {
      kept.push(query);
      continue;
    }
    const entry = newestPages(data);
    const hashes = rawPageHashes(query.queryKey, entry);
    // Without all of its raw pages a restored history would show holes: leave it out.
    if (!hashes.every((hash) => present.has(hash))) continue;
    for (const hash of hashes) neededRawPages.add(hash);
    kept.push(entry === data ? query : { ...query, state: { ...query.state, data: entry } });
  }
  for (const query of queries) {
    if (isRawPageKey(query.queryKey) && neededRawPages.has(query.queryHash)) kept.push(query);
  }
  return kept;
}

export const historyPersistPolicy: PersistPolicy = { select, unitOf };

registerPersistPolicy(historyPersistPolicy);
