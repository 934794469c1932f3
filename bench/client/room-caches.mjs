// The room lists of a busy sidebar in one query cache, shared by the benchmarks that update them:
// a channel layout of 2,000 rooms in six sections (the largest 800), the thread list "all" with
// 2,000 rooms in 40 pages plus two smaller filters, the DM list "all" with 2,000 rooms plus
// "starred", and a second workspace's layout and DM list. Each list has a subscribed observer as
// the sidebar's screens do. Room ids: "l-<n>" in the layout, "t-<n>" threads, "d-<n>" DMs.

export const ROOMS = 2000;
export const PAGE = 50;
export const WS = 'w1';

const room = (prefix, i) => ({
  id: `${prefix}-${i}`,
  name: `Room ${i}`,
  isThread: prefix === 't',
  isDm: prefix === 'd',
  ownershipLevel: 'MEMBER',
  memberCount: 1 + (i % 9),
  systemKey: 'private_threads',
  lastMessagePreview: 'An earlier message, long enough to look like a real preview line.',
  lastMessageSenderId: `user:u${i % 40}`,
  lastMessageTimestamp: '2026-01-01T00:00:00.000Z',
  createdOn: '2025-12-01T00:00:00.000Z',
  updatedOn: '2026-01-01T00:00:00.000Z',
});
const chunk = (list, size) =>
  Array.from({ length: Math.ceil(list.length / size) }, (_, i) =>
    list.slice(i * size, (i + 1) * size),
  );
const paged = (field, rooms) => {
  const pages = chunk(rooms, PAGE).map((part, i) => ({
    success: true,
    [field]: part,
    nextCursor: `c${i + 1}`,
  }));
  return { pages, pageParams: pages.map((_, i) => (i ? `c${i}` : undefined)) };
};

const layoutRooms = Array.from({ length: ROOMS }, (_, i) => room('l', i));
const sectionSizes = [50, 600, 800, 400, 100, 50];
let taken = 0;
const layout = {
  success: true,
  workspaceType: 'TEAM',
  sections: sectionSizes.map((size, i) => {
    const channels = layoutRooms.slice(taken, (taken += size));
    return {
      id: `s${i}`,
      name: `S${i}`,
      displayOrder: i,
      isCollapsed: false,
      isSystem: true,
      channels,
    };
  }),
};
const threadRooms = Array.from({ length: ROOMS }, (_, i) => room('t', i));
const dmRooms = Array.from({ length: ROOMS }, (_, i) => room('d', i));

/** The classes are passed in so the caller's copy of the query library is the one used. */
export function fillRoomCaches(QueryClient, QueryObserver) {
  const client = new QueryClient({
    defaultOptions: { queries: { staleTime: Infinity, gcTime: Infinity } },
  });
  const lists = [
    [['room', 'channelsLayout', WS], layout],
    [['room', 'threads', WS, 'all'], paged('channels', threadRooms)],
    [['room', 'threads', WS, 'channels'], paged('channels', threadRooms.slice(0, 200))],
    [['room', 'threads', WS, 'starred'], paged('channels', threadRooms.slice(0, 30))],
    [['room', 'dms', WS, 'all'], paged('dms', dmRooms)],
    [['room', 'dms', WS, 'starred'], paged('dms', dmRooms.slice(0, 30))],
    // Another workspace's lists sit in the same cache and must not be touched.
    [['room', 'channelsLayout', 'w2'], layout],
    [['room', 'dms', 'w2', 'all'], paged('dms', dmRooms)],
  ];
  const unsubscribers = [];
  for (const [key, data] of lists) {
    client.setQueryData(key, data);
    const observer = new QueryObserver(client, {
      queryKey: key,
      queryFn: async () => data,
      enabled: false,
    });
    unsubscribers.push(observer.subscribe(() => {}));
  }
  return { client, lists, unsubscribers };
}
