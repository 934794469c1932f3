import { describe, expect, it, vi } from 'vitest';
import { RoomQueryKeys } from './roomQueryKeys';
import type { ChannelsLayout, DmPage, PagedList, ThreadPage } from './roomRecords';
import { updateRoomTimestampInCache } from './roomTimestamps';
import { createTestQueryClient, dmPagesOf, layoutOf, room, threadPagesOf } from './testing';

describe('room timestamp updates', () => {
  function seeded() {
    const client = createTestQueryClient();
    const layout = layoutOf([room('a')], [room('r1'), room('b')]);
    const dmsAll = dmPagesOf([room('d1')], [room('r1')]);
    const dmsStarred = dmPagesOf([room('d2')]);
    const threads = threadPagesOf([room('r1')], [room('t2')]);
    const otherWorkspace = layoutOf([room('r1')]);
    client.setQueryData(RoomQueryKeys.channelsLayout('w1'), layout);
    client.setQueryData(RoomQueryKeys.dms('w1', 'all'), dmsAll);
    client.setQueryData(RoomQueryKeys.dms('w1', 'starred'), dmsStarred);
    client.setQueryData(RoomQueryKeys.threads('w1', 'all'), threads);
    client.setQueryData(RoomQueryKeys.channelsLayout('w2'), otherWorkspace);
    const read = <T>(key: readonly unknown[]) => client.getQueryData<T>(key)!;
    return { client, layout, dmsAll, dmsStarred, threads, otherWorkspace, read };
  }

  it('patches the room in every list of the workspace; everything else keeps its identity', () => {
    const { client, layout, dmsAll, dmsStarred, threads, otherWorkspace, read } = seeded();
    updateRoomTimestampInCache(client, 'w1', 'r1', '2026-02-02T10:00:00.000Z', 'Hello', 'user:u1');
    const expected = {
      updatedOn: '2026-02-02T10:00:00.000Z',
      lastMessageTimestamp: '2026-02-02T10:00:00.000Z',
      lastMessagePreview: 'Hello',
      lastMessageSenderId: 'user:u1',
    };

    const newLayout = read<ChannelsLayout>(RoomQueryKeys.channelsLayout('w1'));
    expect(newLayout.sections[1]!.channels[0]).toMatchObject({ id: 'r1', ...expected });
    expect(newLayout.sections[0]).toBe(layout.sections[0]);
    expect(newLayout.sections[1]!.channels[1]).toBe(layout.sections[1]!.channels[1]);

    const newDms = read<PagedList<DmPage>>(RoomQueryKeys.dms('w1', 'all'));
    expect(newDms.pages[1]!.dms![0]).toMatchObject(expected);
    expect(newDms.pages[0]).toBe(dmsAll.pages[0]);
    expect(newDms.pageParams).toBe(dmsAll.pageParams);
    expect(read(RoomQueryKeys.dms('w1', 'starred'))).toBe(dmsStarred);

    const newThreads = read<PagedList<ThreadPage>>(RoomQueryKeys.threads('w1', 'all'));
    expect(newThreads.pages[0]!.channels![0]).toMatchObject(expected);
    expect(newThreads.pages[1]).toBe(threads.pages[1]);

    expect(read(RoomQueryKeys.channelsLayout('w2'))).toBe(otherWorkspace);
  });

  it('without a time it stamps now, and without a preview leaves the last message alone', () => {
    vi.useFakeTimers({ now: new Date('2026-03-03T03:03:03.000Z'), toFake: ['Date'] });
    try {
      const client = createTestQueryClient();
      const before = room('r1', { lastMessagePreview: 'old', lastMessageTimestamp: 'then' });
      client.setQueryData(RoomQueryKeys.channelsLayout('w1'), layoutOf([before]));
      updateRoomTimestampInCache(client, 'w1', 'r1');
      expect(
        client.getQueryData<ChannelsLayout>(RoomQueryKeys.channelsLayout('w1'))!.sections[0]!
          .channels[0],
      ).toEqual({ ...before, updatedOn: '2026-03-03T03:03:03.000Z' });
    } finally {
      vi.useRealTimers();
    }
  });

  it('creates no entry for a list that was never loaded', () => {
    const client = createTestQueryClient();
    updateRoomTimestampInCache(client, 'w1', 'r1', 'now');
    expect(client.getQueryCache().getAll()).toEqual([]);
  });
});
