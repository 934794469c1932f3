import { useInfiniteQuery, useQuery } from '@tanstack/react-query';
import { useMemo } from 'react';
import { useActiveWorkspace } from '../../workspace/ActiveWorkspaceContext';
import { EThreadFilter, flattenThreads } from './layoutApi';
import { channelsLayoutQuery, threadsQuery } from './layoutQueries';
import { sidebarRecentChannels, sidebarRecentThreads, sidebarStarred } from './folders';

export function useChannelsLayout() {
  const { activeWorkspaceId } = useActiveWorkspace();
  return useQuery(channelsLayoutQuery(activeWorkspaceId));
}

/** The three thread lists of the sidebar and what its sections show of them. */
export function useSidebarLists() {
  const { activeWorkspaceId } = useActiveWorkspace();
  const all = useInfiniteQuery(threadsQuery(activeWorkspaceId, EThreadFilter.All));
  const channels = useInfiniteQuery(threadsQuery(activeWorkspaceId, EThreadFilter.Channels));
  const starred = useInfiniteQuery(threadsQuery(activeWorkspaceId, EThreadFilter.Starred));
  const lists = [all, channels, starred];

  const sections = useMemo(() => {
    const starredRooms = sidebarStarred(flattenThreads(starred.data?.pages));
    const starredIds = new Set(starredRooms.map((room) => room.id));
    return {
      starred: starredRooms,
      threads: sidebarRecentThreads(flattenThreads(all.data?.pages), starredIds, all.hasNextPage),
      channels: sidebarRecentChannels(
        flattenThreads(channels.data?.pages),
        starredIds,
        channels.hasNextPage,
      ),
    };
  }, [all.data, all.hasNextPage, channels.data, channels.hasNextPage, starred.data]);

  return {
    ...sections,
    isLoading: lists.some((list) => list.isPending && list.fetchStatus !== 'idle'),
    isError: lists.some((list) => list.isError),
    /** Fetches again only the lists that failed. */
    retry: () => {
      for (const list of lists) if (list.isError) void list.refetch();
    },
  };
}
