import { useInfiniteQuery } from '@tanstack/react-query';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useNavigate } from 'react-router';
import { MessageQueryKeys } from '../../conversations/history/messageQueryKeys';
import { getRoomRouteForType } from '../../core/navigation/routeBuilders';
import { ERoomMain } from '../../core/navigation/routes';
import { searchMessages, type ESearchChannelType, type SearchResult } from '../../search/searchApi';
import { isDmCode } from '../channelSearch';
import type { ListedRoom } from './folders';
import { LIST_SEARCH_DEBOUNCE_MS, mergeListSearch } from './listSearch';

/** Results stay fresh this long: going back to the same text does not ask again. */
const LIST_SEARCH_FRESH_MS = 60_000;

function useDebounced(value: string, delayMs: number): string {
  const [settled, setSettled] = useState(value);
  useEffect(() => {
    const timer = setTimeout(() => setSettled(value), delayMs);
    return () => clearTimeout(timer);
  }, [value, delayMs]);
  return settled;
}

/**
 * The service's side of a list's search: the trimmed text, once typing paused, searched in the
 * list's kind of conversation with the conversations themselves included; merged with the local
 * matches.
 */
export function useListSearch(text: string, channelType: ESearchChannelType, local: ListedRoom[]) {
  const q = useDebounced(text.trim(), LIST_SEARCH_DEBOUNCE_MS);
  const request = { q, channelType, includeChannel: true };
  const results = useInfiniteQuery({
    queryKey: MessageQueryKeys.search({ query: q, channelType, includeChannel: true }),
    queryFn: ({ pageParam, signal }) =>
      searchMessages({ ...request, ...(pageParam ? { cursor: pageParam } : {}) }, signal),
    initialPageParam: '',
    getNextPageParam: (last) => last.nextCursor,
    enabled: q !== '',
    staleTime: LIST_SEARCH_FRESH_MS,
    meta: { persist: false },
  });
  const server = useMemo(
    () => (q === '' ? [] : (results.data?.pages.flatMap((page) => page.results) ?? [])),
    [q, results.data],
  );
  const rows = useMemo(() => mergeListSearch(local, server), [local, server]);
  return {
    rows,
    /** The text typed is not yet what the service was asked, or its first answer is awaited. */
    waiting: text.trim() !== q || (q !== '' && results.isPending),
    isError: results.isError,
    hasNextPage: results.hasNextPage,
    isFetchingNextPage: results.isFetchingNextPage,
    fetchNextPage: () => void results.fetchNextPage(),
  };
}

/**
 * Opens what a list's search result stands for: a message in its room (in its reply thread when
 * it is a reply), or the room itself. People are not asked for by the lists' searches.
 */
export function useOpenListSearchResult(): (result: SearchResult) => void {
  const navigate = useNavigate();
  return useCallback(
    (result) => {
      if (!result.channelId) return;
      const reply = !!result.threadRootId && result.threadRootId !== result.messageId;
      navigate(
        getRoomRouteForType(result.channelId, isDmCode(result.channelType), {
          messageId: result.messageId,
          threadRootId: reply ? (result.threadRootId ?? undefined) : undefined,
          main: reply ? ERoomMain.Replies : undefined,
        }),
      );
    },
    [navigate],
  );
}
