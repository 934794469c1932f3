import { useEffect, useRef, useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { useTranslation } from '../core/i18n/useTranslation';
import { getRoomRouteForType, getSearchRoomRoute } from '../core/navigation/routeBuilders';
import { ERoomMain } from '../core/navigation/routes';
import {
  encodeSearchFilter,
  parseSearchFilter,
  type SearchFilter,
} from '../core/navigation/searchFilter';
import { Screen, TextInput } from '../core/ui';
import { ESearchChannelType } from '../rooms/channelSearch';
import { useOpenDMFromPerson } from '../rooms/dms/useDMActions';
import type { SearchResult } from './searchApi';
import { SearchFilterChips, useChosenConversations } from './SearchFilterChips';
import {
  chosenIds,
  withType,
  type ChosenConversation,
  type SearchTypeChoice,
} from './searchFilterState';
import { SearchResultsList } from './SearchResultsList';
import { isDirectMessageType, personOfResult } from './searchScope';
import styles from './SearchScreen.module.css';

/** Keystrokes settle this long before the route and the results follow them. */
export const SEARCH_DEBOUNCE_MS = 300;

const TYPES: readonly { value: SearchTypeChoice; label: string }[] = [
  { value: 'all', label: 'search.all' },
  { value: ESearchChannelType.Dm, label: 'search.dm' },
  { value: ESearchChannelType.Shared, label: 'search.shared' },
  { value: ESearchChannelType.Private, label: 'search.private' },
  { value: ESearchChannelType.Channel, label: 'search.channelType' },
];

/** The full search: the query and the filter live in the route, so a search survives reloads. */
export function SearchScreen() {
  const { t } = useTranslation('messages');
  const navigate = useNavigate();
  const [params, setParams] = useSearchParams();
  const routeQuery = params.get('q') ?? '';
  const filter = parseSearchFilter(params.get('filter'));
  const [text, setText] = useState(routeQuery);
  const [query, setQuery] = useState(routeQuery);
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    const timer = setTimeout(() => {
      setQuery(text);
      if (text !== routeQuery) {
        setParams(
          (prev) => {
            const next = new URLSearchParams(prev);
            next.set('q', text);
            return next;
          },
          { replace: true },
        );
      }
    }, SEARCH_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [text, routeQuery, setParams]);

  const setFilter = (next: SearchFilter | undefined) =>
    setParams(
      (prev) => {
        const out = new URLSearchParams(prev);
        const encoded = encodeSearchFilter(next);
        if (encoded) out.set('filter', encoded);
        else out.delete('filter');
        return out;
      },
      { replace: true },
    );

  // What the chosen conversations are, for the type chips: their room records, or what the
  // "In" list said when one was picked there.
  const picked = useRef(new Map<string, ChosenConversation>());
  const described = useChosenConversations(
    chosenIds(filter, 'channelIds'),
    t('search.channelType'),
  );
  const describe = (id: string) =>
    described.find((c) => c.id === id && c.channelType) ?? picked.current.get(id);
  const chooseType = (value: SearchTypeChoice) => setFilter(withType(filter, value, describe));
  const openDM = useOpenDMFromPerson();

  const open = (result: SearchResult) => {
    const person = personOfResult(result);
    if (person) return void openDM(person);
    if (!result.channelId) return;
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
      return;
    }
    const reply = !!result.threadRootId && result.threadRootId !== result.messageId;
    navigate(
      getRoomRouteForType(result.channelId, isDirectMessageType(result.channelType), {
        messageId: result.messageId,
        threadRootId: reply ? (result.threadRootId ?? undefined) : undefined,
        main: reply ? ERoomMain.Replies : undefined,
      }),
    );
  };

  const current = filter?.channelType ?? 'all';
  return (
    <Screen title={t('search.title')} testId="search-screen" width="lg" landmark>
      <TextInput
        ref={field}
        className={styles.field}
        type="search"
        value={text}
        autoFocus
        placeholder={t('search.field')}
        aria-label={t('search.field')}
        data-testid="search-field"
        onChange={(e) => setText(e.target.value)}
      />
      <div className={styles.chips} role="group" aria-label={t('search.title')}>
        {TYPES.map((type) => (
          <button
            key={type.value}
            type="button"
            className={styles.chip}
            aria-pressed={current === type.value}
            data-testid={`search-type-${type.value}`}
            onClick={() => chooseType(type.value)}
          >
            {t(type.label)}
          </button>
        ))}
      </div>
      <div className={styles.chips} role="group" aria-label={t('search.filters')}>
        <SearchFilterChips
          filter={filter}
          onChange={setFilter}
          remember={(c) => picked.current.set(c.id, c)}
        />
      </div>
      <SearchResultsList query={query} filter={filter} onOpen={open} />
    </Screen>
  );
}
