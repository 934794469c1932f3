import { InfiniteQueryObserver } from '@tanstack/react-query';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeFetch, jsonResponse } from '../../core/api/testing';
import { RoomQueryKeys } from '../roomQueryKeys';
import type { ChannelsLayout } from '../roomRecords';
import { createTestQueryClient, layoutOf, room } from '../testing';
import { buildThreadFolderList, shouldFillUnread } from './folders';
import { EThreadFilter, flattenThreads } from './layoutApi';
import { getRoomSectionKey, invalidateChannelLayout, threadsQuery } from './layoutQueries';
import {
  setSectionPreference,
  updateSectionOptimistic,
  WORKSPACE_ID_REQUIRED,
} from './layoutWrites';

afterEach(() => vi.unstubAllGlobals());

const ROW_HEIGHT = 56;
const VISIBLE_HEIGHT = 400;

describe('unread fill', () => {
  it('keeps asking for pages until a screen of unread rooms is there or the pages end', async () => {
    // 30 rooms in pages of 10; only the third page holds unread ones.
    const all = Array.from({ length: 30 }, (_, i) =>
      room(`r${i}`, { updatedOn: new Date(Date.UTC(2026, 0, 1, 0, 59 - i)).toISOString() }),
    );
    const { requests } = installFakeFetch((request) => {
      const cursor = new URL(request.url).searchParams.get('cursor');
      const page = cursor ? Number(cursor) : 0;
      return jsonResponse({
        success: true,
        channels: all.slice(page * 10, page * 10 + 10),
        next_cursor: page < 2 ? String(page + 1) : null,
      });
    });
    const unread = {
      unreadMsgCountByChannel: Object.fromEntries(all.slice(20).map((r) => [r.id, 1])),
    };
    const client = createTestQueryClient();
    const observer = new InfiniteQueryObserver(client, threadsQuery('w1', EThreadFilter.All));
    const stop = observer.subscribe(() => undefined);
    await vi.waitFor(() => expect(observer.getCurrentResult().isSuccess).toBe(true));

    // What the list does each time its content height changes.
    for (let guard = 0; guard < 10; guard++) {
      const result = observer.getCurrentResult();
      const rows = buildThreadFolderList({
        folder: 'threads',
        chip: 'unread',
        threadRooms: flattenThreads(result.data?.pages),
        layout: layoutOf(),
        unread,
      });
      const fill = shouldFillUnread({
        chip: 'unread',
        contentHeight: rows.length * ROW_HEIGHT,
        visibleHeight: VISIBLE_HEIGHT,
        hasNextPage: result.hasNextPage,
        isFetchingNextPage: result.isFetchingNextPage,
      });
      if (!fill) break;
      await observer.fetchNextPage();
    }
    const rows = buildThreadFolderList({
      folder: 'threads',
      chip: 'unread',
      threadRooms: flattenThreads(observer.getCurrentResult().data?.pages),
      layout: layoutOf(),
      unread,
    });
    expect(requests).toHaveLength(3);
    expect(rows.map((r) => r.room.id)).toEqual(all.slice(20).map((r) => r.id));
    expect(observer.getCurrentResult().hasNextPage).toBe(false);
    stop();
  });

  it('stops once the screen is full', () => {
    const base = {
      chip: 'unread',
      visibleHeight: 400,
      hasNextPage: true,
      isFetchingNextPage: false,
    };
    expect(shouldFillUnread({ ...base, contentHeight: 400 })).toBe(true);
    expect(shouldFillUnread({ ...base, contentHeight: 401 })).toBe(false);
    expect(shouldFillUnread({ ...base, contentHeight: 0, isFetchingNextPage: true })).toBe(false);
    expect(shouldFillUnread({ ...base, contentHeight: 0, chip: 'all' })).toBe(false);
  });
});

describe('layout cache', () => {
  function seeded() {
    const client = createTestQueryClient();
    const layout: ChannelsLayout = layoutOf([room('a'), room('b'), room('c')], [room('d')]);
    layout.sections[1]!.systemKey = 'starred';
    client.setQueryData(RoomQueryKeys.channelsLayout('w1'), layout);
    return { client, layout };
  }
  const env = (client: ReturnType<typeof createTestQueryClient>, showError = vi.fn()) => ({
    client,
    activeWorkspaceId: 'w1',
    showError,
    t: (_key: string, options?: Record<string, unknown>) => String(options?.defaultValue ?? _key),
  });

  it('finds the section of a room in the cached layout', () => {
    const { client } = seeded();
    expect(getRoomSectionKey(client, 'w1', 'd')).toBe('starred');
    expect(getRoomSectionKey(client, 'w1', 'zz')).toBeUndefined();
    expect(getRoomSectionKey(client, 'w2', 'a')).toBeUndefined();
  });

  it('patches a section at once and restores it with a notice when the service refuses', async () => {
    const { client, layout } = seeded();
    let answer: () => Response = () => jsonResponse({ success: true });
    installFakeFetch(() => answer());
    await updateSectionOptimistic(env(client), 'w1', 's0', {
      sectionName: 'Mine',
      channelIds: ['c', 'a', 'gone'],
    });
    const patched = client.getQueryData<ChannelsLayout>(RoomQueryKeys.channelsLayout('w1'))!;
    expect(patched.sections[0]!.name).toBe('Mine');
    expect(patched.sections[0]!.channels.map((r) => r.id)).toEqual(['c', 'a']);
    expect(patched.sections[1]).toBe(layout.sections[1]);

    client.setQueryData(RoomQueryKeys.channelsLayout('w1'), layout);
    answer = () => jsonResponse({ error: 'Section not found' }, 404);
    const showError = vi.fn();
    await updateSectionOptimistic(env(client, showError), 'w1', 's0', { isCollapsed: true });
    expect(client.getQueryData(RoomQueryKeys.channelsLayout('w1'))).toEqual(layout);
    expect(showError).toHaveBeenCalledWith('Failed to update section', 'Section not found');
    expect(client.getQueryState(RoomQueryKeys.channelsLayout('w1'))?.isInvalidated).toBe(true);
  });

  it('is silent about an aborted section update', async () => {
    const { client } = seeded();
    installFakeFetch(() => new Promise<Response>(() => {}));
    const abort = new AbortController();
    const showError = vi.fn();
    const done = updateSectionOptimistic(
      env(client, showError),
      'w1',
      's0',
      { isCollapsed: true },
      abort.signal,
    );
    abort.abort();
    await done;
    expect(showError).not.toHaveBeenCalled();
  });

  it('needs a workspace for a preference and refreshes the lists after one', async () => {
    const { client } = seeded();
    const { requests } = installFakeFetch(() => jsonResponse({ success: true }));
    const noWorkspace = { ...env(client), activeWorkspaceId: null };
    await expect(setSectionPreference(noWorkspace, 'r1', 'none')).rejects.toThrow(
      WORKSPACE_ID_REQUIRED,
    );
    expect(requests).toHaveLength(0);

    client.setQueryData(RoomQueryKeys.dms('w1', 'all'), { pages: [], pageParams: [] });
    await setSectionPreference(env(client), 'r1', 'none', 'w9');
    expect(new URL(requests[0]!.url).pathname).toBe('/api/v1/channels_layout/preferences/w9/r1');
    expect(client.getQueryState(RoomQueryKeys.dms('w1', 'all'))?.isInvalidated).toBe(true);
    expect(client.getQueryState(RoomQueryKeys.channelsLayout('w1'))?.isInvalidated).toBe(true);
  });

  it('marks layout and thread lists of both workspaces stale on a layout event', async () => {
    const { client } = seeded();
    client.setQueryData(RoomQueryKeys.threads('w2', 'all'), { pages: [], pageParams: [] });
    client.setQueryData(RoomQueryKeys.dms('w2', 'all'), { pages: [], pageParams: [] });
    await invalidateChannelLayout(client, ['w1', 'w2', 'w1', null]);
    expect(client.getQueryState(RoomQueryKeys.channelsLayout('w1'))?.isInvalidated).toBe(true);
    expect(client.getQueryState(RoomQueryKeys.threads('w2', 'all'))?.isInvalidated).toBe(true);
    expect(client.getQueryState(RoomQueryKeys.dms('w2', 'all'))?.isInvalidated).toBe(false);
  });
});
