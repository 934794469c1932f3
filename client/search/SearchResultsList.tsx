import { useInfiniteQuery } from '@tanstack/react-query';
import { useEffect, useRef } from 'react';
import { Highlighted } from '../bookmarks/Highlighted';
import { AGENT_DISPLAY_NAME } from '../conversations/messages/agentIdentity';
import { MessageQueryKeys } from '../conversations/history/messageQueryKeys';
import { formatTimestampToRelative } from '../core/i18n/dateFormatting';
import { useTranslation } from '../core/i18n/useTranslation';
import type { SearchFilter } from '../core/navigation/searchFilter';
import { CenteredArt, CenteredText, CenteredView, Icon, Spinner } from '../core/ui';
import { searchMessages, type SearchResult } from './searchApi';
import { searchRequest } from './searchScope';
import styles from './SearchScreen.module.css';

/** Search pages stay fresh this long and are never written to storage. */
export const SEARCH_FRESH_MS = 30_000;

function Row({
  result,
  query,
  onOpen,
}: {
  result: SearchResult;
  query: string;
  onOpen(result: SearchResult): void;
}) {
  const { t } = useTranslation('messages');
  if (result.resultType === 'person') {
    const name = result.name || result.email || result.handle || '';
    return (
      <button
        type="button"
        className={styles.row}
        onClick={() => onOpen(result)}
        data-testid="search-person"
      >
        <span className={styles.author}>
          <Highlighted text={name} query={query} />
        </span>
        <span className={styles.meta}>{result.email || result.handle}</span>
      </button>
    );
  }
  if (result.resultType === 'channel') {
    return (
      <button
        type="button"
        className={styles.row}
        onClick={() => onOpen(result)}
        data-testid="search-channel"
      >
        <span className={styles.author}>
          <Icon name="hash" size="sm" />{' '}
          <Highlighted text={result.channelName ?? ''} query={query} />
        </span>
      </button>
    );
  }
  const author = result.authorName || result.authorEmail || result.authorId || AGENT_DISPLAY_NAME;
  const reply = !!result.threadRootId && result.threadRootId !== result.messageId;
  const kind = reply ? t('search.reply') : t('search.message');
  return (
    <button
      type="button"
      className={styles.row}
      onClick={() => onOpen(result)}
      data-testid="search-message"
      data-message-id={result.messageId}
    >
      <span className={styles.meta}>
        <span className={styles.author}>{author}</span>
        {result.createdAt && <span>{formatTimestampToRelative(result.createdAt)}</span>}
      </span>
      {result.threadRootPreview && (
        <span className={styles.meta}>
          {t('search.repliedTo', { preview: result.threadRootPreview })}
        </span>
      )}
      <span className={styles.snippet}>
        <Highlighted text={result.snippet ?? ''} query={query} />
      </span>
      <span className={styles.meta}>
        {result.channelName ? t('search.kindIn', { kind, channelName: result.channelName }) : kind}
      </span>
    </button>
  );
}

/**
 * Results of a search, 20 at a time: the next page is fetched when the list is scrolled to
 * within 30 percent of its end.
 */
export function SearchResultsList({
  query,
  filter,
  onOpen,
  quick = false,
}: {
  query: string;
  filter: SearchFilter | undefined;
  onOpen(result: SearchResult): void;
  /** The quick search box's shorter texts for nothing found and errors. */
  quick?: boolean;
}) {
  const { t } = useTranslation('messages');
  const request = searchRequest(query, filter);
  const results = useInfiniteQuery({
    queryKey: MessageQueryKeys.search({
      query: request.q,
      channelType: request.channelType,
      channelId: request.channelId,
      channelIds: request.channelIds,
      authorIds: request.from,
      includeChannel: request.includeChannel,
      includePeople: request.includePeople,
    }),
    queryFn: ({ pageParam, signal }) =>
      searchMessages({ ...request, ...(pageParam ? { cursor: pageParam } : {}) }, signal),
    initialPageParam: '',
    getNextPageParam: (last) => last.nextCursor,
    enabled: request.q !== '',
    staleTime: SEARCH_FRESH_MS,
    meta: { persist: false },
  });
  const list = useRef<HTMLUListElement>(null);
  const { hasNextPage, isFetchingNextPage, fetchNextPage } = results;
  useEffect(() => {
    const end = list.current?.lastElementChild;
    if (!end || !hasNextPage) return;
    // The marker sits 30 percent of the list's height before its end.
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting) && !isFetchingNextPage) void fetchNextPage();
      },
      { rootMargin: '0px 0px 30% 0px' },
    );
    observer.observe(end);
    return () => observer.disconnect();
  }, [results.data, hasNextPage, isFetchingNextPage, fetchNextPage]);

  if (request.q === '') {
    return (
      <CenteredView testId="search-idle">
        <CenteredArt icon="search" />
        <CenteredText>{t('search.hint')}</CenteredText>
      </CenteredView>
    );
  }
  if (results.isPending) {
    return (
      <CenteredView testId="search-loading">
        <Spinner />
      </CenteredView>
    );
  }
  if (results.isError) {
    return (
      <CenteredView testId="search-error" role="alert">
        <CenteredArt icon="error" />
        {quick ? (
          <CenteredText>{t('search.quickError')}</CenteredText>
        ) : (
          <>
            <CenteredText>{t('search.error')}</CenteredText>
            <CenteredText>{t('search.errorDetail')}</CenteredText>
          </>
        )}
      </CenteredView>
    );
  }
  const all = results.data.pages.flatMap((page) => page.results);
  if (all.length === 0) {
    return (
      <CenteredView testId="search-empty">
        <CenteredArt icon="search" />
        <CenteredText>{t('search.noResults')}</CenteredText>
        <CenteredText>
          {quick ? t('search.quickNoResultsDetail') : t('search.tryDifferent')}
        </CenteredText>
      </CenteredView>
    );
  }
  const firstMessage = all.findIndex((r) => r.resultType === 'message');
  return (
    <ul className={styles.list} ref={list} data-testid="search-results">
      {all.map((result, i) => (
        <li
          key={`${result.resultType}:${result.messageId ?? result.channelId ?? result.userId}:${i}`}
        >
          {i === firstMessage && i > 0 && (
            <div className={styles.divider}>{t('search.messages')}</div>
          )}
          <Row result={result} query={request.q} onOpen={onOpen} />
        </li>
      ))}
      {isFetchingNextPage && (
        <li className={styles.more}>
          <Spinner />
        </li>
      )}
    </ul>
  );
}
