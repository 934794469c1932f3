import { useCallback, useMemo, useRef, useState, type ReactNode } from 'react';
import { Virtuoso } from 'react-virtuoso';
import { useTranslation } from '../../core/i18n/useTranslation';
import { Button } from '../../core/ui/Button';
import { CenteredArt, CenteredText } from '../../core/ui/CenteredView';
import { Icon, type IconName } from '../../core/ui/icons';
import { Spinner } from '../../core/ui/Spinner';
import type { UnreadSummary } from '../../notifications/unreadSummary';
import type { Room } from '../roomRecords';
import { ESectionSystemKey } from '../sections';
import { localMatches, shouldFillUnread, type ListedRoom } from './folders';
import { RoomRow } from './RoomRow';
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
}

/**
 * A folder of rooms: title, chips, a search box and a long list drawn only where it is seen.
 * Typing swaps the list for the local matches (server matches join them once message search
 * is there).
 */
export function RoomFolderView(props: RoomFolderViewProps) {
  const { t } = useTranslation('rooms');
  const [query, setQuery] = useState('');
  const [height, setHeight] = useState(0);
  const scroller = useRef<HTMLElement | null>(null);
  const searching = query.trim() !== '';
  const shown = useMemo(
    () => (searching ? localMatches(props.rows, query) : props.rows),
    [props.rows, query, searching],
  );
  const { hasNextPage, isFetchingNextPage, fetchNextPage, pagesIn, activeChip } = props;

  const more = useCallback(() => {
    if (!searching && pagesIn && hasNextPage && !isFetchingNextPage) fetchNextPage();
  }, [searching, pagesIn, hasNextPage, isFetchingNextPage, fetchNextPage]);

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
    // Search results are looked at, not paged; the list is the same list either way.
    body = (
      <Virtuoso
        className={styles.list}
        data={shown}
        computeItemKey={(_, row) => row.room.id}
        scrollerRef={(el) => {
          scroller.current = el instanceof HTMLElement ? el : null;
        }}
        totalListHeightChanged={onListHeight}
        increaseViewportBy={{ top: 0, bottom: Math.round(height * NEXT_PAGE_AHEAD) }}
        endReached={more}
        itemContent={(_, row) => (
          <RoomRow
            room={row.room}
            sectionKey={row.sectionKey}
            unread={props.unread}
            variant="folder"
            starred={
              row.sectionKey === ESectionSystemKey.Starred ||
              row.room.systemKey === ESectionSystemKey.Starred
            }
            query={searching ? query : undefined}
            onOpen={props.onOpen}
          />
        )}
        components={{
          Footer: () =>
            isFetchingNextPage ? (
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
