import { useQuery } from '@tanstack/react-query';
import { forwardRef, memo, useDeferredValue, useMemo, useState, type HTMLAttributes } from 'react';
import { useNavigate } from 'react-router';
import { Virtuoso, type ItemProps, type ListProps } from 'react-virtuoso';
import { setBookmarked } from '../conversations/actions/actionQueries';
import { getMessageBookmarks } from '../conversations/actions/messageActionsApi';
import { MessageQueryKeys } from '../conversations/history/messageQueryKeys';
import { formatTimestampToRelative } from '../core/i18n/dateFormatting';
import { useTranslation } from '../core/i18n/useTranslation';
import { getBookmarkRoute } from '../core/navigation/routeBuilders';
import {
  Button,
  CenteredActions,
  CenteredArt,
  CenteredText,
  CenteredView,
  IconButton,
  Menu,
  MenuItem,
  Screen,
  Spinner,
  TextInput,
} from '../core/ui';
import { bookmarkRows, filterBookmarkRows, type BookmarkRow } from './bookmarkRows';
import { Highlighted } from './Highlighted';
import styles from './BookmarksScreen.module.css';

/** Rows drawn beyond the visible ones (px), so a quick scroll finds them ready. */
const OVERSCAN_PX = 400;

// The list keeps its list semantics while only the rows in view exist.
type WithContext = { context?: unknown };
const ListElement = forwardRef<HTMLUListElement, ListProps & WithContext>(function ListElement(
  { context: _context, ...props },
  ref,
) {
  return <ul {...(props as HTMLAttributes<HTMLUListElement>)} ref={ref} className={styles.list} />;
});
function ItemElement({
  item: _item,
  context: _context,
  ...props
}: ItemProps<BookmarkRow> & WithContext) {
  return <li {...(props as HTMLAttributes<HTMLLIElement>)} className={styles.item} />;
}

/** The row's menu; it does not change with the query, so typing never redraws it. */
const RowMenu = memo(function RowMenu({
  roomId,
  messageId,
}: {
  roomId: string;
  messageId: string;
}) {
  const { t } = useTranslation('messages');
  return (
    <span className={styles.menu}>
      <Menu
        align="end"
        label={t('bookmarks.rowMenu')}
        trigger={<IconButton icon="more" size="sm" label={t('bookmarks.rowMenu')} />}
      >
        <MenuItem
          icon="bookmark"
          testId="bookmark-remove"
          onSelect={() => void setBookmarked(roomId, messageId, false)}
        >
          {t('bookmarks.remove')}
        </MenuItem>
      </Menu>
    </span>
  );
});

/** Redrawn only when its bookmark or the query changes; the list scrolls without drawing. */
const Row = memo(function Row({ row, query }: { row: BookmarkRow; query: string }) {
  const navigate = useNavigate();
  const { bookmark } = row;
  const m = bookmark.message;
  const open = () =>
    navigate(
      getBookmarkRoute(bookmark.id, {
        roomId: bookmark.channelId,
        messageId: m.id,
        threadRootId: m.threadRootId ?? undefined,
      }),
    );
  return (
    <div className={styles.row} data-testid="bookmark-row" data-message-id={m.id}>
      <button type="button" className={styles.open} onClick={open}>
        <span className={styles.meta}>
          <span className={styles.channel}>
            <Highlighted text={row.channelName} query={query} />
          </span>
          <span>{formatTimestampToRelative(bookmark.createdAt)}</span>
        </span>
        <span className={styles.author}>
          <Highlighted text={row.author} query={query} />
        </span>
        <span className={styles.preview}>
          <Highlighted text={row.preview} query={query} />
        </span>
      </button>
      <RowMenu roomId={bookmark.channelId} messageId={m.id} />
    </div>
  );
});

/** Every bookmarked message, newest first, with a box that filters them. */
export function BookmarksScreen() {
  const { t } = useTranslation('messages');
  const [search, setSearch] = useState('');
  const query = useDeferredValue(search);
  const bookmarks = useQuery({
    queryKey: MessageQueryKeys.bookmarks,
    queryFn: ({ signal }) => getMessageBookmarks(signal),
  });
  const rows = useMemo(
    () =>
      bookmarkRows(bookmarks.data ?? [], {
        channel: t('bookmarks.channel'),
        someone: t('bookmarks.someone'),
        noPreview: t('bookmarks.noPreview'),
      }),
    [bookmarks.data, t],
  );
  const shown = useMemo(() => filterBookmarkRows(rows, query), [rows, query]);

  let body;
  if (bookmarks.isPending) {
    body = (
      <CenteredView testId="bookmarks-loading">
        <Spinner />
      </CenteredView>
    );
  } else if (bookmarks.isError) {
    body = (
      <CenteredView testId="bookmarks-error" role="alert">
        <CenteredArt icon="error" />
        <CenteredText>{t('bookmarks.errorTitle')}</CenteredText>
        <CenteredActions>
          <Button onClick={() => void bookmarks.refetch()}>{t('bookmarks.retry')}</Button>
        </CenteredActions>
      </CenteredView>
    );
  } else if (rows.length === 0) {
    body = (
      <CenteredView testId="bookmarks-empty">
        <CenteredArt icon="bookmark" />
        <CenteredText>{t('bookmarks.emptyTitle')}</CenteredText>
        <CenteredText>{t('bookmarks.emptyText')}</CenteredText>
      </CenteredView>
    );
  } else if (shown.length === 0) {
    body = (
      <CenteredView testId="bookmarks-no-results">
        <CenteredArt icon="search" />
        <CenteredText>{t('bookmarks.noResults')}</CenteredText>
        <CenteredText>{t('bookmarks.noMatches', { query: query.trim() })}</CenteredText>
      </CenteredView>
    );
  } else {
    // Only the rows in view are drawn: a thousand bookmarks filter as fast as a dozen.
    body = (
      <Virtuoso
        className={styles.scroller}
        data={shown}
        computeItemKey={(_, row) => row.bookmark.id}
        increaseViewportBy={OVERSCAN_PX}
        components={{ List: ListElement, Item: ItemElement }}
        itemContent={(_, row) => <Row row={row} query={query} />}
      />
    );
  }

  return (
    <Screen title={t('bookmarks.title')} testId="bookmarks-screen" width="lg" landmark fill>
      <TextInput
        className={styles.search}
        type="search"
        value={search}
        placeholder={t('bookmarks.search')}
        aria-label={t('bookmarks.search')}
        data-testid="bookmarks-search"
        onChange={(e) => setSearch(e.target.value)}
      />
      {body}
    </Screen>
  );
}
