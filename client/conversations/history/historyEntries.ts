import type { QueryClient, QueryKey } from '@tanstack/react-query';
import {
  hasRawPage,
  isHistoryEntry,
  type HistoryEntry,
  type HistoryPageParam,
} from './historyPages';
import { MessageQueryKeys } from './messageQueryKeys';
import type { HistoryPageResponse } from './messagesApi';

/** Which history: a room's (thread root absent) or one thread's, under the room's replies setting. */
export interface HistoryScope {
  roomId: string;
  threadRootId?: string | null;
  repliesEnabled: boolean;
}

// Histories and their raw pages are reloaded only when a view or the chat controller says so;
// a restore must not mark them for refetching either.
const HISTORY_META = Object.freeze({ staleOnHydrate: false });

export function historyKey(scope: HistoryScope): QueryKey {
  return MessageQueryKeys.history(scope.roomId, scope.threadRootId, scope.repliesEnabled);
}

export function rawPageKey(scope: HistoryScope, param: HistoryPageParam): QueryKey | undefined {
  if (!hasRawPage(param)) return undefined;
  return MessageQueryKeys.rawMessages(
    scope.roomId,
    scope.threadRootId,
    scope.repliesEnabled,
    param.direction,
    param.anchorMessageId,
    param.firstMessageId,
  );
}

/** Sets data on an entry, creating it with the history marks when it does not exist yet. */
function writeEntry(client: QueryClient, queryKey: QueryKey, data: unknown): void {
  client.getQueryCache().build(client, { queryKey, meta: HISTORY_META });
  client.setQueryData(queryKey, data);
}

export function readHistory(client: QueryClient, scope: HistoryScope): HistoryEntry | undefined {
  const data: unknown = client.getQueryData(historyKey(scope));
  return isHistoryEntry(data) ? data : undefined;
}

export function writeHistory(client: QueryClient, scope: HistoryScope, entry: HistoryEntry): void {
  writeEntry(client, historyKey(scope), entry);
}

/** Applies `change` to the entry and writes the result only when it is a different object. */
export function updateHistory(
  client: QueryClient,
  scope: HistoryScope,
  change: (entry: HistoryEntry | undefined) => HistoryEntry | undefined,
): boolean {
  const current = readHistory(client, scope);
  const next = change(current);
  if (next === current || next === undefined) return false;
  writeHistory(client, scope, next);
  return true;
}

export function removeHistory(client: QueryClient, scope: HistoryScope): void {
  client.removeQueries({ queryKey: historyKey(scope), exact: true });
}

export function readRawPage(
  client: QueryClient,
  scope: HistoryScope,
  param: HistoryPageParam,
): HistoryPageResponse | undefined {
  const key = rawPageKey(scope, param);
  return key ? client.getQueryData<HistoryPageResponse>(key) : undefined;
}

export function writeRawPage(
  client: QueryClient,
  scope: HistoryScope,
  param: HistoryPageParam,
  page: HistoryPageResponse,
): void {
  const key = rawPageKey(scope, param);
  if (key) writeEntry(client, key, page);
}
