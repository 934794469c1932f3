import { useCallback, useMemo, useRef, useState, type ReactNode } from 'react';
import { Virtuoso } from 'react-virtuoso';
import { useTranslation } from '../../core/i18n/useTranslation';
import { Button } from '../../core/ui/Button';
import { CenteredArt, CenteredText } from '../../core/ui/CenteredView';
import { Icon, type IconName } from '../../core/ui/icons';
import { Spinner } from '../../core/ui/Spinner';
import type { UnreadSummary } from '../../notifications/unreadSummary';
import type { ESearchChannelType, SearchResult } from '../../search/searchApi';
import type { Room } from '../roomRecords';
import { ESectionSystemKey } from '../sections';
import { localMatches, shouldFillUnread, type ListedRoom } from './folders';
import type { ListSearchRow } from './listSearch';
import { RoomRow } from './RoomRow';
import { SearchResultRow } from './SearchResultRow';
import { useListSearch } from './useListSearch';
import styles from './RoomFolderView.module.css';

/** Share of the visible height left below the list end when the next page is asked for. */
const NEXT_PAGE_AHEAD = 0.3;

export interface Chip {
  key: string;
  label: string;
}

export interface EmptyState {
  title: string;
  description?: string;
}

export interface RoomFolderViewProps {
  testId: string;
  title: string;
  actions?: ReactNode;
  chips: Chip[];
  activeChip: string;
  onChip: (key: string) => void;
  searchPlaceholder: string;
  rows: ListedRoom[];
  unread: UnreadSummary | undefined;
  isLoading: boolean;
  isError: boolean;
  errorText: string;
  onRetry: () => void;
  empty: EmptyState;
  emptyIcon: IconName;
  pagesIn: boolean;
  hasNextPage: boolean;
  isFetchingNextPage: boolean;
  fetchNextPage: () => void;
  onOpen: (room: Room) => void;
  noResultsText: (query: string) => string;
  /** The kind of conversation the service searches while the box holds text. */
  searchChannelType: ESearchChannelType;
  onOpenResult: (result: SearchResult) => void;
  /** Shown as a block when the service's search fails; without it, the local matches stay. */
  searchErrorText?: string;
}

/**
 * A folder of rooms: title, chips, a search box and a long list drawn only where it is seen.
 * Typing swaps the list for the search's: the local matches at once, the service's results for
 * the rest once typing pauses.
 */
export function RoomFolderView(props: RoomFolderViewProps) {
  const { t } = useTranslation('rooms');
  const [query, setQuery] = useState('');
  const [height, setHeight] = useState(0);
  const scroller = useRef<HTMLElement | null>(null);
  const searching = query.trim() !== '';
  const local = useMemo(
    () => (searching ? localMatches(props.rows, query) : []),
    [props.rows, query, searching],
  );
  const search = useListSearch(searching ? query : '', props.searchChannelType, local);
  const shown = useMemo<ListSearchRow[]>(
    () =>
      searching
        ? search.rows
        : props.rows.map((listed) => ({
            kind: 'room',
            key: `room:${listed.room.id}`,
            time: 0,
            listed,
          })),
    [props.rows, search.rows, searching],
  );
  const { hasNextPage, isFetchingNextPage, fetchNextPage, pagesIn, activeChip } = props;

  const more = useCallback(() => {
    if (searching) {
      if (search.hasNextPage && !search.isFetchingNextPage) search.fetchNextPage();
    } else if (pagesIn && hasNextPage && !isFetchingNextPage) {
      fetchNextPage();
    }
  }, [searching, search, pagesIn, hasNextPage, isFetchingNextPage, fetchNextPage]);

  // Under the unread filter most pages may hold nothing to show: keep asking while the rows do
  // not fill the screen.
  const onListHeight = useCallback(
    (contentHeight: number) => {
      const visibleHeight = scroller.current?.clientHeight ?? height;
      if (
        !searching &&
        shouldFillUnread({
          chip: activeChip,
          contentHeight,
          visibleHeight,
          hasNextPage,
          isFetchingNextPage,
        })
      ) {
        fetchNextPage();
      }
    },
    [activeChip, hasNextPage, isFetchingNextPage, fetchNextPage, height, searching],
  );

  let body: ReactNode;
  if (props.isError) {
    body = (
      <div role="alert" data-testid={`${props.testId}-error`} className={styles.state}>
        <CenteredArt icon="error" />
        <CenteredText>{props.errorText}</CenteredText>
        <Button icon="retry" onClick={props.onRetry}>
          {t('translation:actions.tryAgain', { defaultValue: 'Try again' })}
        </Button>
      </div>
    );
  } else if (props.isLoading) {
    body = (
      <div className={styles.state}>
        <Spinner size="large" />
      </div>
    );
  } else if (searching && shown.length === 0 && search.isError && props.searchErrorText) {
    body = (
      <div role="alert" data-testid={`${props.testId}-search-error`} className={styles.state}>
        <CenteredArt icon="error" />
        <CenteredText>{props.searchErrorText}</CenteredText>
      </div>
    );
  } else if (searching && shown.length === 0 && search.waiting) {
    body = (
      <div className={styles.state} data-testid={`${props.testId}-searching`}>
        <Spinner size="small" />
      </div>
    );
  } else if (shown.length === 0) {
    body = searching ? (
      <div data-testid={`${props.testId}-no-results`} className={styles.state}>
        <CenteredArt icon="search" />
        <h3 className={styles.stateTitle}>
          {t('rooms:folderList.noResultsFound', { defaultValue: 'No results found' })}
        </h3>
        <CenteredText>{props.noResultsText(query.trim())}</CenteredText>
      </div>
    ) : (
      <div data-testid={`${props.testId}-empty`} className={styles.state}>
        <CenteredArt icon={props.emptyIcon} />
        <h3 className={styles.stateTitle}>{props.empty.title}</h3>
        {props.empty.description && <CenteredText>{props.empty.description}</CenteredText>}
      </div>
    );
  } else {
    // One list either way: while searching, its end pages in the service's next results.
    body = (
      <Virtuoso
        className={styles.list}
        data={shown}
        computeItemKey={(_, row) => row.key}
        scrollerRef={(el) => {
          scroller.current = el instanceof HTMLElement ? el : null;
        }}
        totalListHeightChanged={onListHeight}
        increaseViewportBy={{ top: 0, bottom: Math.round(height * NEXT_PAGE_AHEAD) }}
        endReached={more}
        itemContent={(_, row) =>
          row.kind === 'result' ? (
            <SearchResultRow result={row.result} query={query.trim()} onOpen={props.onOpenResult} />
          ) : (
            <RoomRow
              room={row.listed.room}
              sectionKey={row.listed.sectionKey}
              unread={props.unread}
              variant="folder"
              starred={
                row.listed.sectionKey === ESectionSystemKey.Starred ||
                row.listed.room.systemKey === ESectionSystemKey.Starred
              }
              query={searching ? query : undefined}
              onOpen={props.onOpen}
            />
          )
        }
        components={{
          Footer: () =>
            (searching ? search.isFetchingNextPage : isFetchingNextPage) ? (
              <div className={styles.footer}>
                <Spinner size="small" />
              </div>
            ) : null,
        }}
      />
    );
  }

  return (
    <section
      data-testid={props.testId}
      className={styles.folder}
      ref={(el) => {
        if (el && el.clientHeight !== height) setHeight(el.clientHeight);
      }}
    >
      <header className={styles.header}>
        <h1 className={styles.title}>{props.title}</h1>
        {props.actions}
      </header>
      <div className={styles.search}>
        <Icon name="search" size="sm" />
        <input
          data-testid={`${props.testId}-search`}
          type="search"
          className={styles.searchInput}
          placeholder={props.searchPlaceholder}
          aria-label={props.searchPlaceholder}
          value={query}
          onChange={(event) => setQuery(event.target.value)}
        />
      </div>
      {!searching && (
        <div role="radiogroup" aria-label={props.title} className={styles.chips}>
          {props.chips.map((chip) => (
            <button
              key={chip.key}
              type="button"
              role="radio"
              aria-checked={chip.key === props.activeChip}
              data-testid={`chip-${chip.key}`}
              className={styles.chip}
              onClick={() => props.onChip(chip.key)}
            >
              {chip.label}
            </button>
          ))}
        </div>
      )}
      <div className={styles.body}>{body}</div>
    </section>
  );
}
