import { dehydrate, type QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createCachePersister } from '../../core/query/cachePersister';
import {
  buildCacheBuster,
  startQueryCachePersistence,
  stopQueryCachePersistence,
} from '../../core/query/cachePersistence';
import { configureStorageBackends } from '../../core/stores/storageBackends';
import { installMemoryStorage, type MemoryStorage } from '../../core/stores/testing';
import { readHistory, writeHistory, writeRawPage, type HistoryScope } from './historyEntries';
import type { HistoryPageParam } from './historyPages';
import { MAX_PERSISTED_HISTORY_PAGES } from './historyPersistPolicy';
import { MessageQueryKeys } from './messageQueryKeys';
import { message, testQueryClient } from './testing';

const KEY = 'nimbrel-rq-cache';
const BUSTER = buildCacheBuster('1', 'auth0|u1');
let local: MemoryStorage;

beforeEach(() => {
  ({ local } = installMemoryStorage());
});
afterEach(() => {
  stopQueryCachePersistence();
  configureStorageBackends(undefined);
  vi.useRealTimers();
});

/** A history of `pages` fetched pages of two messages each, with their raw pages. */
function fillHistory(client: QueryClient, scope: HistoryScope, pages: number, padding = 0) {
  const params: HistoryPageParam[] = [];
  const all = [];
  for (let p = 0; p < pages; p++) {
    const records = [message(p * 2 + 1), message(p * 2 + 2)].map((r) => ({
      ...r,
      content: [{ type: 'text', text: 'x'.repeat(padding) }],
    }));
    const param: HistoryPageParam =
      p === pages - 1
        ? { direction: 'before', firstMessageId: records[0].id }
        : { direction: 'before', anchorMessageId: message(p * 2 + 3).id };
    writeRawPage(client, scope, param, { messages: records });
    params.push(param);
    all.push({
      messageIds: records.map((r) => r.id),
      ...(p > 0 ? { nextBeforeMessageId: records[0].id } : {}),
    });
  }
  writeHistory(client, scope, { pages: all, pageParams: params });
}

function persist(client: QueryClient, maxChars?: number) {
  createCachePersister({ maxChars }).persistClient({
    buster: BUSTER,
    timestamp: Date.now(),
    clientState: dehydrate(client),
  });
  const text = local.getItem(KEY);
  return text === null
    ? []
    : (
        JSON.parse(text) as {
          clientState: { queries: { queryKey: unknown[]; state: { data: unknown } }[] };
        }
      ).clientState.queries;
}

const scope = (roomId: string): HistoryScope => ({ roomId, repliesEnabled: true });

describe('histories in the persisted cache', () => {
  it('keeps the newest pages with exactly their raw pages, and never search results', () => {
    const client = testQueryClient();
    fillHistory(client, scope('r1'), 5);
    client.setQueryData(MessageQueryKeys.search({ query: 'secret' }), { results: [] });
    client.setQueryData(MessageQueryKeys.rawMessages('gone', null, true, 'before', 'x'), {
      messages: [],
    });

    const written = persist(client);
    const history = written.find((q) => q.queryKey.length === 5)!.state.data as {
      pages: { messageIds: string[]; nextBeforeMessageId?: string }[];
    };
    expect(history.pages).toHaveLength(MAX_PERSISTED_HISTORY_PAGES);
    expect(history.pages.map((p) => p.messageIds)).toEqual([
      ['0005', '0006'],
      ['0007', '0008'],
      ['0009', '0010'],
    ]);
    // Older pages can still be fetched after a restore.
    expect(history.pages[0].nextBeforeMessageId).toBe('0005');
    const raw = written.filter((q) => q.queryKey[2] === 'rawMessagesV2');
    expect(raw.map((q) => q.queryKey[7] ?? q.queryKey[8])).toEqual(['0007', '0009', '0009']);
    expect(written.some((q) => q.queryKey[1] === 'search')).toBe(false);
  });

  it('drops a history and its raw pages together when the cache is over its size', () => {
    vi.useFakeTimers();
    const client = testQueryClient();
    fillHistory(client, scope('old'), 2, 300);
    vi.advanceTimersByTime(1000);
    fillHistory(client, scope('new'), 2, 300);
    const whole = JSON.stringify({ buster: BUSTER, timestamp: 0, clientState: dehydrate(client) });

    const written = persist(client, Math.floor(whole.length * 0.7));
    const rooms = written.map((q) =>
      q.queryKey[2] === 'rawMessagesV2' ? q.queryKey[3] : q.queryKey[2],
    );
    expect(new Set(rooms)).toEqual(new Set(['new']));
    expect(rooms).toHaveLength(3);
  });

  it('leaves out a history whose raw pages are not all in memory', () => {
    const client = testQueryClient();
    fillHistory(client, scope('r1'), 2);
    client.removeQueries({ queryKey: MessageQueryKeys.rawMessagesOf('r1', null, true) });
    expect(persist(client)).toEqual([]);
  });

  it('is not marked for refetching when restored, even online', async () => {
    const writer = testQueryClient();
    fillHistory(writer, scope('r1'), 1);
    persist(writer);
    const client = testQueryClient();
    await startQueryCachePersistence({ client, buster: BUSTER, isConnected: () => true }).restored;
    expect(readHistory(client, scope('r1'))?.pages).toHaveLength(1);
    const states = client
      .getQueryCache()
      .getAll()
      .map((q) => q.state.isInvalidated);
    expect(states).toEqual([false, false]);
  });
});
