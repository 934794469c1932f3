import { useQuery } from '@tanstack/react-query';
import { useDeferredValue, useMemo, useState } from 'react';
import { useNavigate } from 'react-router';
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

function Row({ row, query }: { row: BookmarkRow; query: string }) {
  const { t } = useTranslation('messages');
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
    <li className={styles.row} data-testid="bookmark-row" data-message-id={m.id}>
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
      <span className={styles.menu}>
        <Menu
          align="end"
          label={t('bookmarks.rowMenu')}
          trigger={<IconButton icon="more" size="sm" label={t('bookmarks.rowMenu')} />}
        >
          <MenuItem
            icon="bookmark"
            testId="bookmark-remove"
            onSelect={() => void setBookmarked(bookmark.channelId, m.id, false)}
          >
            {t('bookmarks.remove')}
          </MenuItem>
        </Menu>
      </span>
    </li>
  );
}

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
    body = (
      <ul className={styles.list}>
        {shown.map((row) => (
          <Row key={row.bookmark.id} row={row} query={query} />
        ))}
      </ul>
    );
  }

  return (
    <Screen title={t('bookmarks.title')} testId="bookmarks-screen" width="lg" landmark>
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
