import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FetchError } from '../../core/api/FetchError';
import { RoomMessageStore } from '../messages/RoomMessageStore';
import { MAX_CATCH_UP_PAGES } from './catchUp';
import { readHistory, readRawPage, writeHistory } from './historyEntries';
import { HistoryPatches } from './historyPatches';
import { HistorySource, type HistoryView } from './HistorySource';
import { MessageQueryKeys } from './messageQueryKeys';
import { createFakeHistoryService, ids, message, testQueryClient } from './testing';

const ROOM = 'room-1';
const log = { warn: vi.fn(), error: vi.fn() };

let service: ReturnType<typeof createFakeHistoryService>;
let client: ReturnType<typeof testQueryClient>;
let store: RoomMessageStore;
const sources: HistorySource[] = [];

beforeEach(() => {
  vi.useFakeTimers();
  service = createFakeHistoryService(10);
  client = testQueryClient();
  store = new RoomMessageStore();
});

afterEach(() => {
  for (const source of sources.splice(0)) source.stop();
  vi.useRealTimers();
});

function open(view: Partial<HistoryView> = {}) {
  const source = new HistorySource(
    { roomId: ROOM, repliesEnabled: false, ...view },
    { queryClient: client, store, api: service.api, log },
  );
  sources.push(source);
  source.start();
  return source;
}

async function settle() {
  await vi.advanceTimersByTimeAsync(0);
}

const scope = { roomId: ROOM, repliesEnabled: false };
const roomIds = () => readHistory(client, scope)?.pages.map((p) => p.messageIds);
const range = (from: number, to: number) =>
  Array.from({ length: to - from + 1 }, (_, i) => message(from + i));

describe('paging', () => {
  it('opens on the latest page, pages older until the start, and reports loading, flags and ends', async () => {
    service.add(ROOM, ...range(1, 25));
    const source = open();
    expect(source.getSnapshot().isLoading).toBe(true);
    await settle();
    expect(source.getSnapshot()).toMatchObject({
      messageIds: ids(...range(16, 25).map((_, i) => 16 + i)),
      hasOlder: true,
      hasNewer: false,
      isLoading: false,
      isStale: true,
    });
    await source.fetchOlder();
    await source.fetchOlder();
    expect(source.getSnapshot().messageIds).toEqual(range(1, 25).map((r) => r.id));
    expect(source.getSnapshot().hasOlder).toBe(false);
    expect(service.calls.map((c) => [c.direction, c.anchorMessageId])).toEqual([
      ['before', undefined],
      ['before', '0016'],
      ['before', '0006'],
    ]);
  });

  it('opens around a target and pages newer until the latest', async () => {
    service.add(ROOM, ...range(1, 40));
    const source = open({ targetMessageId: '0005' });
    await settle();
    expect(source.getSnapshot()).toMatchObject({ hasOlder: false, hasNewer: true });
    while (source.getSnapshot().hasNewer) await source.fetchNewer();
    expect(source.getSnapshot().messageIds).toEqual(range(1, 40).map((r) => r.id));
  });

  it('keeps ids inserted by live events while a page was being fetched', async () => {
    service.add(ROOM, ...range(1, 15));
    const source = open();
    await settle();
    const release = service.hold();
    const older = source.fetchOlder();
    new HistoryPatches(client, store).putInRoom(ROOM, message(16), false);
    release();
    await older;
    expect(source.getSnapshot().messageIds).toEqual(range(1, 16).map((r) => r.id));
  });

  it('retries a failed read that may pass and surfaces one that will not', async () => {
    service.add(ROOM, ...range(1, 3));
    service.failNext(new FetchError('down', { isNetworkError: true }));
    const source = open();
    await vi.advanceTimersByTimeAsync(1000);
    expect(source.getSnapshot().messageIds).toHaveLength(3);

    service.failNext(new FetchError('gone', { statusCode: 404 }));
    const other = open({ roomId: 'room-2' });
    await settle();
    expect(other.getSnapshot()).toMatchObject({ isLoading: false, error: expect.any(FetchError) });
  });

  it("waits for the room's replies setting, and its key follows that setting", async () => {
    service.add(ROOM, message(1));
    const waiting = open({ repliesEnabled: undefined });
    await settle();
    expect(waiting.getSnapshot().isLoading).toBe(true);
    expect(service.calls).toHaveLength(0);
    open({ repliesEnabled: true });
    await settle();
    expect(service.calls[0]).toMatchObject({ repliesView: true });
    expect(client.getQueryData(MessageQueryKeys.history(ROOM, null, true))).toBeDefined();
  });
});

describe('reloading the first page', () => {
  it('replaces the entry with one page, keeping newer ids that arrived by event meanwhile', async () => {
    service.add(ROOM, ...range(1, 25));
    const source = open();
    await settle();
    await source.fetchOlder();
    service.add(ROOM, message(26));
    const release = service.hold();
    const reload = source.refetchInitial();
    service.add(ROOM, message(27));
    new HistoryPatches(client, store).putInRoom(ROOM, message(27), false);
    release();
    await reload;
    expect(roomIds()).toEqual([range(17, 27).map((r) => r.id)]);
  });

  it("fails quietly when asked to, otherwise into the view's error state", async () => {
    service.add(ROOM, message(1));
    const source = open();
    await settle();
    service.failNext(new FetchError('no', { statusCode: 400 }));
    await source.refetchInitial({ quiet: true });
    expect(source.getSnapshot().error).toBeNull();
    service.failNext(new FetchError('no', { statusCode: 400 }));
    await source.refetchInitial();
    expect(source.getSnapshot().error).toBeInstanceOf(FetchError);
    expect(source.getSnapshot().messageIds).toEqual(['0001']);
  });
});

describe('catching up after a disconnect', () => {
  it('adds the missed messages after those loaded, once each', async () => {
    service.add(ROOM, ...range(1, 12));
    const source = open();
    await settle();
    service.add(ROOM, ...range(13, 15));
    const { records } = await source.fetchLatest();
    expect(records.map((r) => r.id)).toContain('0015');
    expect(source.getSnapshot().messageIds).toEqual(range(3, 15).map((r) => r.id));
    await source.fetchOlder();
    expect(source.getSnapshot().messageIds).toEqual(range(1, 15).map((r) => r.id));
  });

  it('reads the pages between what is loaded and the latest page when more was missed than one page', async () => {
    service.add(ROOM, ...range(1, 10));
    const source = open();
    await settle();
    service.add(ROOM, ...range(11, 45));
    await source.fetchLatest();
    expect(source.getSnapshot().messageIds).toEqual(range(1, 45).map((r) => r.id));
    expect(service.calls.slice(1).map((c) => [c.direction, c.anchorMessageId])).toEqual([
      ['before', undefined],
      ['after', '0010'],
      ['after', '0020'],
      ['after', '0030'],
    ]);
  });

  it('gives the loaded pages up for the latest page when the gap is too wide to read', async () => {
    service.add(ROOM, ...range(1, 10));
    const source = open();
    await settle();
    service.add(ROOM, ...range(11, 10 + 10 * (MAX_CATCH_UP_PAGES + 2)));
    await source.fetchLatest();
    const snapshot = source.getSnapshot();
    expect(snapshot.messageIds).toHaveLength(10);
    expect(snapshot.messageIds.at(-1)).toBe(service.all(ROOM).at(-1)?.id);
    expect(snapshot.hasOlder).toBe(true);
  });

  it('keeps the raw pages of the latest page and of each catch-up apart', async () => {
    service.add(ROOM, ...range(1, 15));
    const source = open();
    await settle();
    service.add(ROOM, ...range(16, 17));
    await source.fetchLatest();
    const entry = readHistory(client, scope)!;
    expect(entry.pageParams).toEqual([
      { direction: 'before', firstMessageId: '0006' },
      { direction: 'before', firstMessageId: '0016' },
    ]);
    expect(readRawPage(client, scope, entry.pageParams[0])?.messages).toHaveLength(10);
    expect(readRawPage(client, scope, entry.pageParams[1])?.messages.map((r) => r.id)).toEqual([
      '0016',
      '0017',
    ]);
  });
});

describe('a history restored from storage', () => {
  async function persistAndForget() {
    service.add(ROOM, ...range(1, 15));
    const source = open();
    await settle();
    await source.fetchOlder();
    source.stop();
    store = new RoomMessageStore();
  }

  it('shows its records at once from the raw pages, without reading the service', async () => {
    await persistAndForget();
    const calls = service.calls.length;
    const restored = open();
    expect(restored.getSnapshot().messageIds).toHaveLength(15);
    expect(store.get(ROOM, '0001')?.id).toBe('0001');
    expect(store.get(ROOM, '0015')?.id).toBe('0015');
    await settle();
    expect(service.calls).toHaveLength(calls);
  });

  it('is dropped and loaded afresh when one of its raw pages did not come back', async () => {
    await persistAndForget();
    const entry = readHistory(client, scope)!;
    client.removeQueries({
      queryKey: MessageQueryKeys.rawMessages(ROOM, null, false, 'before', '0006'),
    });
    expect(entry.pages).toHaveLength(2);
    const restored = open();
    await settle();
    expect(readHistory(client, scope)?.pages).toHaveLength(1);
    expect(restored.getSnapshot().messageIds).toEqual(range(6, 15).map((r) => r.id));
  });

  it('is dropped when the view now targets another message', async () => {
    writeHistory(client, scope, {
      pages: [{ messageIds: ['0001'] }],
      pageParams: [{ direction: 'around', anchorMessageId: '0001' }],
    });
    service.add(ROOM, ...range(1, 30));
    const source = open({ targetMessageId: '0020' });
    await settle();
    expect(source.getSnapshot().messageIds).toContain('0020');
    expect(service.calls[0]).toMatchObject({ direction: 'around', anchorMessageId: '0020' });
  });
});

describe('thread views', () => {
  it('read the thread with its root and store both', async () => {
    service.add(ROOM, message('r1'));
    service.addReply(ROOM, 'r1', message(1, { threadRootId: 'r1' }));
    const source = open({ threadRootId: 'r1' });
    await settle();
    expect(source.getSnapshot().messageIds).toEqual(['0001']);
    expect(store.get(ROOM, 'r1')).toBeDefined();
    expect(service.calls[0]).toMatchObject({ threadRootId: 'r1' });
  });
});
