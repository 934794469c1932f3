import { useInfiniteQuery } from '@tanstack/react-query';
import { useEffect, useMemo } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { useTranslation } from '../../core/i18n/useTranslation';
import { getThreadsRoute } from '../../core/navigation/routeBuilders';
import { useUnreadSummary } from '../../notifications/useUnreadSummary';
import { useActiveWorkspace } from '../../workspace/ActiveWorkspaceContext';
import type { Translate } from '../translate';
import { ESectionSystemKey } from '../sections';
import {
  activeChip,
  buildThreadFolderList,
  EThreadChip,
  FOLDER_THREADS,
  folderPagesIn,
  getFolderTitle,
  isTeamWorkspace,
  threadRequestFilter,
  visibleThreadChips,
} from './folders';
import { flattenThreads } from './layoutApi';
import { threadsQuery } from './layoutQueries';
import { RoomFolderView, type EmptyState } from './RoomFolderView';
import { useOpenListSearchResult } from './useListSearch';
import { ESearchChannelType } from '../../search/searchApi';
import { useRoomFilters } from './roomFilterState';
import { useChannelsLayout } from './useSidebarLists';

const CHIP_LABELS: Readonly<Record<EThreadChip, [string, string]>> = {
  [EThreadChip.All]: ['filterAll', 'All'],
  [EThreadChip.Unread]: ['filterUnread', 'Unread'],
  [EThreadChip.Starred]: ['filterStarred', 'Starred'],
  [EThreadChip.Channels]: ['filterChannels', 'Channels'],
  [EThreadChip.Private]: ['filterPrivate', 'Private'],
  [EThreadChip.Shared]: ['filterShared', 'Shared'],
  [EThreadChip.External]: ['filterExternal', 'External'],
  [EThreadChip.Archived]: ['filterArchived', 'Archived'],
};

const THREAD_EMPTY: Readonly<Record<EThreadChip, [string, string, string?, string?]>> = {
  [EThreadChip.Unread]: [
    'emptyUnreadTitle',
    'No unread threads',
    'emptyUnreadText',
    'All caught up!',
  ],
  [EThreadChip.Starred]: ['emptyStarred', 'No starred threads'],
  [EThreadChip.Private]: ['emptyPrivate', 'No private threads yet'],
  [EThreadChip.Shared]: ['emptyShared', 'No shared threads yet'],
  [EThreadChip.External]: ['emptyExternal', 'No external threads yet'],
  [EThreadChip.Channels]: [
    'emptyChannels',
    'No channels yet',
    'startChannel',
    'Start a new channel to get started',
  ],
  [EThreadChip.Archived]: ['emptyArchived', 'No archived threads'],
  [EThreadChip.All]: [
    'emptyAll',
    'No threads yet',
    'startThread',
    'Start a new thread to get started',
  ],
};

const THREAD_SECTION_FOLDERS: readonly string[] = [
  ESectionSystemKey.PrivateThreads,
  ESectionSystemKey.SharedThreads,
  ESectionSystemKey.ExternalThreads,
  ESectionSystemKey.ThreadsSharedByMe,
  ESectionSystemKey.ThreadsSharedWithMe,
];

/** The empty state of a folder under a chip. */
export function folderEmptyState(t: Translate, folder: string, chip: string): EmptyState {
  const text = (key: string, fallback: string) =>
    t(`rooms:folderList.${key}`, { defaultValue: fallback });
  if (folder === FOLDER_THREADS) {
    const [titleKey, title, descKey, desc] = THREAD_EMPTY[chip as EThreadChip] ?? THREAD_EMPTY.all;
    return {
      title: text(titleKey, title),
      description: descKey ? text(descKey, desc!) : undefined,
    };
  }
  const folderTitle = getFolderTitle(t, folder).toLowerCase();
  const title = t('rooms:folderList.emptyFolder', {
    defaultValue: 'No {{folderTitle}} yet',
    folderTitle,
  });
  if (folder === ESectionSystemKey.Channels) {
    return { title, description: text('startChannel', 'Start a new channel to get started') };
  }
  if (THREAD_SECTION_FOLDERS.includes(folder)) {
    return { title, description: text('startThread', 'Start a new thread to get started') };
  }
  return { title, description: text('startMessage', 'Start a new message to get started') };
}

/** The thread folder list behind "/r" (folder threads) and the section folders. */
export function ThreadFolderList({ folder = FOLDER_THREADS }: { folder?: string }) {
  const { t } = useTranslation('rooms');
  const openResult = useOpenListSearchResult();
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const { activeWorkspaceId } = useActiveWorkspace();
  const { setActiveFolder, setActiveThreadFilter } = useRoomFilters();
  const layout = useChannelsLayout();
  const unread = useUnreadSummary();

  const workspaceType = layout.data?.workspaceType;
  const chips = visibleThreadChips(workspaceType);
  const param = params.get('filter');
  const chip = activeChip(param, chips);

  // A filter this workspace does not show (External in a personal one) becomes the "all" route
  // once the layout says which kind of workspace this is.
  useEffect(() => {
    if (layout.data && param && !chips.includes(param as EThreadChip)) {
      navigate(getThreadsRoute('all'), { replace: true });
    }
  }, [layout.data, param, chips, navigate]);

  useEffect(() => {
    setActiveThreadFilter(chip);
    setActiveFolder(FOLDER_THREADS);
  }, [chip, setActiveFolder, setActiveThreadFilter]);

  const list = useInfiniteQuery(threadsQuery(activeWorkspaceId, threadRequestFilter(folder, chip)));
  const rows = useMemo(
    () =>
      buildThreadFolderList({
        folder,
        chip,
        threadRooms: flattenThreads(list.data?.pages),
        layout: layout.data,
        unread,
      }),
    [folder, chip, list.data, layout.data, unread],
  );

  const team = isTeamWorkspace(workspaceType);
  return (
    <RoomFolderView
      testId="thread-folder"
      title={getFolderTitle(t, folder)}
      chips={chips.map((key) => ({
        key,
        label: t(`rooms:${CHIP_LABELS[key][0]}`, { defaultValue: CHIP_LABELS[key][1] }),
      }))}
      activeChip={chip}
      onChip={(key) => navigate(getThreadsRoute(key))}
      searchPlaceholder={
        team
          ? t('rooms:folderList.searchTeam', { defaultValue: 'Search threads and channels...' })
          : t('rooms:folderList.search', { defaultValue: 'Search threads...' })
      }
      rows={rows}
      unread={unread}
      isLoading={list.isPending || layout.isPending}
      isError={list.isError || layout.isError}
      errorText={t('rooms:folderList.error', { defaultValue: 'Error loading folder list' })}
      onRetry={() => {
        if (list.isError) void list.refetch();
        if (layout.isError) void layout.refetch();
      }}
      empty={folderEmptyState(t, folder, chip)}
      emptyIcon="threads"
      pagesIn={folderPagesIn(folder, chip)}
      hasNextPage={list.hasNextPage}
      isFetchingNextPage={list.isFetchingNextPage}
      fetchNextPage={() => void list.fetchNextPage()}
      onOpen={(room) => setActiveFolder(room.isDm ? 'dms' : 'threads')}
      searchChannelType={ESearchChannelType.NonDm}
      onOpenResult={openResult}
      noResultsText={(query) =>
        t('rooms:noMessagesMatchingDebouncedquery', {
          defaultValue: 'No messages matching "{{debouncedQuery}}"',
          debouncedQuery: query,
        })
      }
    />
  );
}
