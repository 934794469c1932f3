import { useEffect, useRef, useState } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { useTranslation } from '../core/i18n/useTranslation';
import { getRoomRouteForType, getSearchRoomRoute } from '../core/navigation/routeBuilders';
import { SEARCH_ROUTE } from '../core/navigation/routes';
import { Dialog, TextInput } from '../core/ui';
import type { SearchResult } from './searchApi';
import { SearchResultsList } from './SearchResultsList';
import { isQuickSearchShortcut, usesCommandKey } from './quickSearchKeys';
import { isDirectMessageType } from './searchScope';
import styles from './SearchScreen.module.css';

const DEBOUNCE_MS = 300;

function QuickSearchBox({ onClose }: { onClose(): void }) {
  const { t } = useTranslation('messages');
  const navigate = useNavigate();
  const [text, setText] = useState('');
  const [query, setQuery] = useState('');
  useEffect(() => {
    const timer = setTimeout(() => setQuery(text), DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [text]);
  const open = (result: SearchResult) => {
    if (result.resultType === 'person' || !result.channelId) return;
    onClose();
    if (result.resultType === 'message' && result.messageId) {
      navigate(
        getSearchRoomRoute({
          roomId: result.channelId,
          query,
          messageId: result.messageId,
          threadRootId: result.threadRootId ?? undefined,
        }),
      );
    } else {
      navigate(getRoomRouteForType(result.channelId, isDirectMessageType(result.channelType)));
    }
  };
  return (
    <Dialog title={t('search.title')} testId="quick-search" onClose={onClose} wide>
      <TextInput
        className={styles.field}
        type="search"
        autoFocus
        value={text}
        placeholder={usesCommandKey() ? '⌘K' : 'Ctrl+K'}
        aria-label={t('search.field')}
        data-testid="quick-search-field"
        onChange={(e) => setText(e.target.value)}
      />
      <SearchResultsList query={query} filter={undefined} onOpen={open} />
    </Dialog>
  );
}

/**
 * Cmd+K (Ctrl+K elsewhere) opens the quick search box, or closes it when open; on the search
 * screen it focuses that screen's field instead.
 */
export function QuickSearch() {
  const [open, setOpen] = useState(false);
  const { pathname } = useLocation();
  const onSearchScreen = useRef(false);
  useEffect(() => {
    onSearchScreen.current = pathname === SEARCH_ROUTE;
  }, [pathname]);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!isQuickSearchShortcut(event)) return;
      event.preventDefault();
      if (onSearchScreen.current) {
        document.querySelector<HTMLInputElement>('[data-testid="search-field"]')?.focus();
        return;
      }
      setOpen((was) => !was);
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, []);
  return open ? <QuickSearchBox onClose={() => setOpen(false)} /> : null;
}
