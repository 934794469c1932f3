import { useEffect, useRef, useState } from 'react';
import { matchPath, useLocation, useNavigate } from 'react-router';
import { APP_NAME } from '../core/env/appManifest';
import { useTranslation } from '../core/i18n/useTranslation';
import {
  getRoomRouteForType,
  getSearchRoomRoute,
  getSearchRoute,
} from '../core/navigation/routeBuilders';
import { DM_ROOM_ROUTE, ROOM_ROUTE, SEARCH_ROUTE } from '../core/navigation/routes';
import { useIsSmallScreen } from '../core/navigation/screenSize';
import { Dialog, TextInput } from '../core/ui';
import { useOpenDMFromPerson } from '../rooms/dms/useDMActions';
import { useRoomMeta } from '../rooms/roomQueries';
import { getRoomDisplayName } from '../rooms/roomRecords';
import type { SearchResult } from './searchApi';
import { SearchResultsList } from './SearchResultsList';
import { isQuickSearchShortcut, usesCommandKey } from './quickSearchKeys';
import { quickSearchRequests } from './quickSearchRequests';
import { isDirectMessageType, personOfResult } from './searchScope';
import styles from './SearchScreen.module.css';

const DEBOUNCE_MS = 300;

/** The conversation a path shows (a room or a DM), if any. */
export function conversationOfPath(pathname: string): string | null {
  for (const pattern of [ROOM_ROUTE, DM_ROOM_ROUTE, `${SEARCH_ROUTE}${ROOM_ROUTE}`]) {
    const roomId = matchPath({ path: pattern, end: false }, pathname)?.params.roomId;
    if (roomId) return roomId;
  }
  return null;
}

function QuickSearchBox({ scopeRoomId, onClose }: { scopeRoomId: string | null; onClose(): void }) {
  const { t } = useTranslation('messages');
  const navigate = useNavigate();
  const openDM = useOpenDMFromPerson();
  const room = useRoomMeta(scopeRoomId).data;
  const [scoped, setScoped] = useState(scopeRoomId !== null);
  const [text, setText] = useState('');
  const [query, setQuery] = useState('');
  useEffect(() => {
    const timer = setTimeout(() => setQuery(text), DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [text]);
  const filter = scoped && scopeRoomId ? { channelId: scopeRoomId } : undefined;
  const scopeName = room ? getRoomDisplayName(room) : '';

  const open = (result: SearchResult) => {
    const person = personOfResult(result);
    if (person) {
      onClose();
      void openDM(person);
      return;
    }
    if (!result.channelId) return;
    onClose();
    if (result.resultType === 'message' && result.messageId) {
      navigate(
        getSearchRoomRoute({
          roomId: result.channelId,
          query,
          filter: filter ?? null,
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
      {scopeRoomId && (
        <div className={styles.scopes} role="group" aria-label={t('search.filters')}>
          <button
            type="button"
            className={styles.chip}
            aria-pressed={scoped}
            data-testid="quick-search-scope-room"
            onClick={() => setScoped(true)}
          >
            {t('search.inScope', { scope: scopeName || '…' })}
          </button>
          <button
            type="button"
            className={styles.chip}
            aria-pressed={!scoped}
            data-testid="quick-search-scope-all"
            onClick={() => setScoped(false)}
          >
            {t('search.inScope', { scope: APP_NAME })}
          </button>
        </div>
      )}
      <SearchResultsList query={query} filter={filter} onOpen={open} quick />
    </Dialog>
  );
}

/**
 * Cmd+K (Ctrl+K elsewhere) opens the quick search box, or closes it when open; on the search
 * screen it focuses that screen's field instead. Inside a conversation the box starts scoped to
 * it; on small screens the search screen opens instead, filtered to that conversation.
 */
export function QuickSearch() {
  // `seq` draws a new box for each request from elsewhere, so a new scope starts afresh.
  const [openFor, setOpenFor] = useState<{ roomId: string | null; seq: number } | null>(null);
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const small = useIsSmallScreen();
  const state = useRef({ pathname, small, navigate });
  useEffect(() => {
    state.current = { pathname, small, navigate };
  }, [pathname, small, navigate]);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!isQuickSearchShortcut(event)) return;
      event.preventDefault();
      const now = state.current;
      if (now.pathname === SEARCH_ROUTE) {
        document.querySelector<HTMLInputElement>('[data-testid="search-field"]')?.focus();
        return;
      }
      const roomId = conversationOfPath(now.pathname);
      if (now.small) {
        now.navigate(getSearchRoute({ filter: roomId ? { channelId: roomId } : null }));
        return;
      }
      setOpenFor((was) => (was ? null : { roomId, seq: 0 }));
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, []);
  // A room's "Search messages" opens the box scoped to that room, whatever was open before.
  useEffect(
    () =>
      quickSearchRequests.listen(({ roomId }) =>
        setOpenFor((was) => ({ roomId, seq: (was?.seq ?? 0) + 1 })),
      ),
    [],
  );
  return openFor ? (
    <QuickSearchBox
      key={openFor.seq}
      scopeRoomId={openFor.roomId}
      onClose={() => setOpenFor(null)}
    />
  ) : null;
}
