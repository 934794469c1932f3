import { useInfiniteQuery } from '@tanstack/react-query';
import { useEffect, useMemo } from 'react';
import { useLocation, useNavigate, useSearchParams } from 'react-router';
import { useTranslation } from '../../core/i18n/useTranslation';
import { getDMsRoute } from '../../core/navigation/routeBuilders';
import { DMS_ROUTE } from '../../core/navigation/routes';
import { useUsersInfo } from '../../workspace/profileCache';
import { UserStore } from '../../core/stores';
import { useUnreadSummary } from '../../notifications/useUnreadSummary';
import { useActiveWorkspace } from '../../workspace/ActiveWorkspaceContext';
import { getDmOtherParticipantIds } from '../roomRecords';
import type { Translate } from '../translate';
import { activeChip, buildDmList, dmRequestFilter, EDMChip, visibleDmChips } from './folders';
import { EDMFilter, flattenDMs } from './layoutApi';
import { dmsQuery } from './layoutQueries';
import { RoomFolderView, type EmptyState } from './RoomFolderView';
import { useOpenListSearchResult } from './useListSearch';
import { ESearchChannelType } from '../../search/searchApi';
import { useRoomFilters } from './roomFilterState';

const CHIP_LABELS: Readonly<Record<EDMChip, [string, string]>> = {
  [EDMChip.All]: ['filterAll', 'All'],
  [EDMChip.Unread]: ['filterUnread', 'Unread'],
  [EDMChip.Starred]: ['filterStarred', 'Starred'],
  [EDMChip.External]: ['filterExternal', 'External'],
  [EDMChip.Archived]: ['filterArchived', 'Archived'],
};

export function dmEmptyState(t: Translate, chip: string): EmptyState {
  const text = (key: string, fallback: string) =>
    t(`messages:dmList.${key}`, { defaultValue: fallback });
  const start = text('startConversation', "Start a conversation by clicking 'New DM'");
  switch (chip) {
    case EDMChip.Unread:
      return {
        title: text('emptyUnreadTitle', 'All caught up!'),
        description: text('emptyUnreadText', 'No unread DMs'),
      };
    case EDMChip.Starred:
      return { title: text('emptyStarred', 'No starred DMs') };
    case EDMChip.External:
      return { title: text('emptyExternal', 'No external DMs yet'), description: start };
    case EDMChip.Archived:
      return { title: text('emptyArchived', 'No archived DMs') };
    default:
      return { title: text('emptyAll', 'No DMs yet'), description: start };
  }
}

/** The DM list: the "/d" screen on small screens and the DMs tab's left panel. */
export function DmList() {
  const { t } = useTranslation('messages');
  const openResult = useOpenListSearchResult();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const [params] = useSearchParams();
  const { activeWorkspaceId, activeWorkspace } = useActiveWorkspace();
  const { activeDMFilter, setActiveDMFilter, setActiveFolder } = useRoomFilters();
  const unread = useUnreadSummary();

  const chips = visibleDmChips(activeWorkspace?.type);
  const onIndex = pathname === DMS_ROUTE;
  const param = onIndex ? params.get('filter') : activeDMFilter;
  const chip = activeChip(param, chips);

  useEffect(() => {
    if (onIndex && activeWorkspace && param && !chips.includes(param as EDMChip)) {
      navigate(getDMsRoute('all'), { replace: true });
    }
  }, [onIndex, activeWorkspace, param, chips, navigate]);

  const all = useInfiniteQuery(dmsQuery(activeWorkspaceId, EDMFilter.All));
  const starred = useInfiniteQuery(dmsQuery(activeWorkspaceId, EDMFilter.Starred));
  const archived = useInfiniteQuery(dmsQuery(activeWorkspaceId, EDMFilter.Archived));
  const external = useInfiniteQuery(dmsQuery(activeWorkspaceId, EDMFilter.External));
  const lists = [all, starred, archived, external];
  const pagedBy = { all, starred, archived, external }[dmRequestFilter(chip)] ?? all;

  const rows = useMemo(
    () =>
      buildDmList({
        chip,
        all: flattenDMs(all.data?.pages),
        starred: flattenDMs(starred.data?.pages),
        archived: flattenDMs(archived.data?.pages),
        external: flattenDMs(external.data?.pages),
        unread,
      }),
    [chip, all.data, starred.data, archived.data, external.data, unread],
  );

  // Names of the people in the listed DMs, fetched together into the profile cache.
  const me = UserStore.get()?.id;
  const people = useMemo(
    () => [
      ...new Set(rows.flatMap(({ room }) => getDmOtherParticipantIds(room.canonicalName, me))),
    ],
    [rows, me],
  );
  useUsersInfo(people);

  return (
    <RoomFolderView
      testId="dm-list"
      title={t('messages:dmList.title', { defaultValue: 'DMs' })}
      chips={chips.map((key) => ({
        key,
        label: t(`messages:${CHIP_LABELS[key][0]}`, { defaultValue: CHIP_LABELS[key][1] }),
      }))}
      activeChip={chip}
      onChip={(key) => {
        if (onIndex) {
          navigate(getDMsRoute(key));
        } else {
          setActiveDMFilter(key === EDMChip.All ? null : key);
          setActiveFolder('dms');
        }
      }}
      searchPlaceholder={t('messages:dmList.search', { defaultValue: 'Search messages...' })}
      rows={rows}
      unread={unread}
      isLoading={lists.some((list) => list.isPending && list.fetchStatus !== 'idle')}
      isError={lists.some((list) => list.isError)}
      errorText={t('messages:dmList.error', { defaultValue: 'Error loading messages' })}
      onRetry={() => {
        for (const list of lists) if (list.isError) void list.refetch();
      }}
      empty={dmEmptyState(t, chip)}
      emptyIcon="message-dots-circle"
      pagesIn
      hasNextPage={pagedBy.hasNextPage}
      isFetchingNextPage={pagedBy.isFetchingNextPage}
      fetchNextPage={() => void pagedBy.fetchNextPage()}
      onOpen={() => setActiveFolder('dms')}
      searchChannelType={ESearchChannelType.Dm}
      onOpenResult={openResult}
      searchErrorText={t('messages:dmList.searchError', {
        defaultValue: 'Error searching messages',
      })}
      noResultsText={(query) =>
        t('messages:searchNoResultsDescription', {
          defaultValue: 'No messages matching "{{query}}"',
          query,
        })
      }
    />
  );
}
