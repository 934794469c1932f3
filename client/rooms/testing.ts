import { QueryClient } from '@tanstack/react-query';
import type { ChannelsLayout, DmPage, PagedList, Room, ThreadPage } from './roomRecords';

/** A cache that keeps what tests put in it and never retries. */
export function createTestQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: { queries: { retry: false, gcTime: Infinity, staleTime: Infinity } },
  });
}

export const room = (id: string, extra: Partial<Room> = {}): Room => ({
  id,
  name: id,
  updatedOn: '2026-01-01T00:00:00.000Z',
  ...extra,
});

/** A layout with one section per list of rooms. */
export const layoutOf = (...sections: Room[][]): ChannelsLayout => ({
  success: true,
  workspaceType: 'TEAM',
  sections: sections.map((channels, i) => ({
    id: `s${i}`,
    name: `Section ${i}`,
    displayOrder: i,
    isCollapsed: false,
    isSystem: true,
    systemKey: 'channels',
    channels,
  })),
});

const pageParams = (n: number) =>
  Array.from({ length: n }, (_, i) => (i ? `cursor${i}` : undefined));

export const threadPagesOf = (...pages: Room[][]): PagedList<ThreadPage> => ({
  pages: pages.map((channels, i) => ({ success: true, channels, nextCursor: `cursor${i + 1}` })),
  pageParams: pageParams(pages.length),
});

export const dmPagesOf = (...pages: Room[][]): PagedList<DmPage> => ({
  pages: pages.map((dms, i) => ({ success: true, dms, nextCursor: `cursor${i + 1}` })),
  pageParams: pageParams(pages.length),
});
