import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import {
  dedupePagesKeepingFirst,
  flattenHistoryIds,
  type HistoryEntry,
  type HistoryPageParam,
} from './historyPages';
import {
  insertToSorted1dList,
  insertToSorted2dList,
  removeFromSorted1dList,
  removeFromSorted2dList,
} from './sortedIds';

const before = (anchor?: string): HistoryPageParam =>
  anchor ? { direction: 'before', anchorMessageId: anchor } : { direction: 'before' };

// Three loaded pages of a room opened on the latest page and scrolled up twice.
const loaded = (): HistoryEntry => ({
  pages: [
    { messageIds: ['10', '12'], nextBeforeMessageId: '10' },
    { messageIds: ['20', '22', '24'], nextBeforeMessageId: '20' },
    { messageIds: ['30', '32'] },
  ],
  pageParams: [before('20'), before('30'), before()],
});

describe('sorted id lists', () => {
  it('1-D insert and remove keep order, report duplicates and misses, and keep the array when unchanged', () => {
    const list = ['a', 'c'];
    expect(insertToSorted1dList(list, 'b')).toEqual({ status: 'inserted', list: ['a', 'b', 'c'] });
    expect(insertToSorted1dList(list, 'c').list).toBe(list);
    expect(insertToSorted1dList(list, 'c').status).toBe('duplicate');
    expect(removeFromSorted1dList(list, 'a')).toEqual({ status: 'removed', list: ['c'] });
    expect(removeFromSorted1dList(list, 'b')).toEqual({ status: 'not_found', list });
  });

  it.each([
    [
      'inside an older page goes into that page',
      '21',
      [
        ['10', '12'],
        ['20', '21', '22', '24'],
        ['30', '32'],
      ],
    ],
    [
      'between pages goes to the front of the newer one',
      '25',
      [
        ['10', '12'],
        ['20', '22', '24'],
        ['25', '30', '32'],
      ],
    ],
    [
      'newer than everything goes to the end',
      '40',
      [
        ['10', '12'],
        ['20', '22', '24'],
        ['30', '32', '40'],
      ],
    ],
  ])('an id %s', (_name, id, pages) => {
    const result = insertToSorted2dList(loaded(), id);
    expect(result.status).toBe('inserted');
    expect(result.entry?.pages.map((p) => p.messageIds)).toEqual(pages);
  });

  it('moves a page marker with its end, and reports duplicates without change', () => {
    const entry = loaded();
    const inserted = insertToSorted2dList(entry, '19').entry!;
    expect(inserted.pages[1]).toEqual({
      messageIds: ['19', '20', '22', '24'],
      nextBeforeMessageId: '19',
    });
    expect(insertToSorted2dList(entry, '22')).toEqual({ status: 'duplicate', entry });
  });

  it('leaves an id past a loaded end that still has pages beyond it to the fetch of those pages', () => {
    // A view opened around an old message: newer pages exist but are not loaded.
    const around: HistoryEntry = {
      pages: [{ messageIds: ['10', '11'], nextBeforeMessageId: '10', nextAfterMessageId: '11' }],
      pageParams: [{ direction: 'around', anchorMessageId: '10' }],
    };
    expect(insertToSorted2dList(around, '50')).toEqual({ status: 'beyond_loaded', entry: around });
    expect(insertToSorted2dList(around, '05')).toEqual({ status: 'beyond_loaded', entry: around });
    expect(insertToSorted2dList(around, '105').status).toBe('inserted');
  });

  it('starts a missing entry with one page holding the id', () => {
    expect(insertToSorted2dList(undefined, 'x').entry).toEqual({
      pages: [{ messageIds: ['x'] }],
      pageParams: [{ direction: 'before' }],
    });
  });

  it('removing the only id of a page removes the page and its parameter; the oldest page passes its marker on', () => {
    const entry = removeFromSorted2dList(removeFromSorted2dList(loaded(), '10').entry, '12').entry!;
    expect(entry.pages).toEqual([
      { messageIds: ['20', '22', '24'], nextBeforeMessageId: '20' },
      { messageIds: ['30', '32'] },
    ]);
    expect(entry.pageParams).toEqual([before('30'), before()]);
    expect(removeFromSorted2dList(entry, '99')).toEqual({ status: 'not_found', entry });
  });

  it('removes an id from every page that holds it, so a deleted message cannot reappear', () => {
    const overlapping: HistoryEntry = {
      pages: [{ messageIds: ['1', '2'] }, { messageIds: ['2', '3'] }],
      pageParams: [before('3'), before()],
    };
    expect(flattenHistoryIds(removeFromSorted2dList(overlapping, '2').entry)).toEqual(['1', '3']);
  });

  it('dedupePagesKeepingFirst keeps first occurrences and untouched pages as they are', () => {
    const pages = [{ messageIds: ['1', '2'] }, { messageIds: ['2', '3'] }, { messageIds: ['4'] }];
    const deduped = dedupePagesKeepingFirst(pages);
    expect(deduped.map((p) => p.messageIds)).toEqual([['1', '2'], ['3'], ['4']]);
    expect(deduped[0]).toBe(pages[0]);
    expect(deduped[2]).toBe(pages[2]);
  });
});

describe('sorted page operations against a plain sorted set', () => {
  const id = fc.integer({ min: 0, max: 60 }).map((n) => String(n).padStart(2, '0'));
  const operation = fc.record({ kind: fc.constantFrom('insert', 'remove'), id });

  // A history of contiguous pages cut from a sorted set, loaded around some message so that
  // either end may still have pages to fetch.
  const history = fc
    .record({
      all: fc.uniqueArray(id, { minLength: 1, maxLength: 30 }),
      cuts: fc.array(fc.nat(30), { maxLength: 4 }),
      loadedFrom: fc.nat(30),
      loadedTo: fc.nat(30),
      direction: fc.constantFrom<HistoryPageParam['direction']>('before', 'after', 'around'),
    })
    .map(({ all, cuts, loadedFrom, loadedTo, direction }) => {
      const sorted = [...all].sort();
      const from = Math.min(loadedFrom, loadedTo) % sorted.length;
      const to = Math.max(from + 1, Math.min(sorted.length, Math.max(loadedFrom, loadedTo)));
      const loadedIds = sorted.slice(from, to);
      const bounds = [...new Set(cuts.map((c) => c % loadedIds.length).filter((c) => c > 0))].sort(
        (a, b) => a - b,
      );
      const starts = [0, ...bounds];
      const pages = starts.map((start, i) =>
        loadedIds.slice(start, starts[i + 1] ?? loadedIds.length),
      );
      const entry: HistoryEntry = {
        pages: pages.map((messageIds, i) => ({
          messageIds,
          ...(i === 0 && from > 0 ? { nextBeforeMessageId: messageIds[0] } : {}),
          ...(i === pages.length - 1 && to < sorted.length
            ? { nextAfterMessageId: messageIds.at(-1) }
            : {}),
        })),
        pageParams: pages.map(() => ({ direction, anchorMessageId: 'x' })),
      };
      return {
        entry,
        low: from > 0 ? loadedIds[0] : undefined,
        high: to < sorted.length ? loadedIds.at(-1) : undefined,
      };
    });

  it('ids stay sorted without duplicates, equal to the model, and every marker matches its page end', () => {
    fc.assert(
      fc.property(history, fc.array(operation, { maxLength: 40 }), ({ entry, low, high }, ops) => {
        const model = new Set(flattenHistoryIds(entry));
        let current: HistoryEntry | undefined = entry;
        for (const op of ops) {
          if (op.kind === 'insert') {
            const result = insertToSorted2dList(current, op.id);
            // Only ids inside the loaded range join; those beyond an open end wait for paging.
            const beyond =
              (low !== undefined && op.id < low) || (high !== undefined && op.id > high);
            if (result.status === 'inserted') model.add(op.id);
            expect(result.status === 'beyond_loaded').toBe(beyond && !model.has(op.id));
            current = result.entry;
          } else {
            const result = removeFromSorted2dList(current, op.id);
            expect(result.status).toBe(model.has(op.id) ? 'removed' : 'not_found');
            model.delete(op.id);
            current = result.entry;
          }
          if (current && current.pages.length > 0) {
            low = current.pages[0].nextBeforeMessageId ? current.pages[0].messageIds[0] : undefined;
            high = current.pages.at(-1)?.nextAfterMessageId
              ? current.pages.at(-1)?.messageIds.at(-1)
              : undefined;
          }
        }
        const all = current?.pages.flatMap((p) => p.messageIds) ?? [];
        expect(all).toEqual([...model].sort());
        for (const [i, page] of (current?.pages ?? []).entries()) {
          const param = current!.pageParams[i];
          if (page.messageIds.length === 0) continue;
          if (page.nextBeforeMessageId && param.direction !== 'after') {
            expect(page.nextBeforeMessageId).toBe(page.messageIds[0]);
          }
          if (page.nextAfterMessageId && param.direction !== 'before') {
            expect(page.nextAfterMessageId).toBe(page.messageIds.at(-1));
          }
        }
        expect(current?.pages.length).toBe(current?.pageParams.length);
      }),
      { numRuns: 500 },
    );
  });
});
