import { describe, expect, it } from 'vitest';
import type { Room } from '../roomRecords';
import type { SearchResult } from '../../search/searchApi';
import { mergeListSearch } from './listSearch';

const room = (id: string, updatedOn: string) => ({
  room: { id, name: id, updatedOn } as Room,
  sectionKey: null,
});
const message = (id: string, channelId: string, createdAt?: string): SearchResult => ({
  resultType: 'message',
  messageId: id,
  channelId,
  ...(createdAt ? { createdAt } : {}),
});

describe('a list search', () => {
  it('shows local rooms, then what the service found elsewhere, newest first', () => {
    const rows = mergeListSearch(
      [room('a', '2026-12-01T00:00:00Z'), room('b', '2026-12-03T00:00:00Z')],
      [
        message('m1', 'a', '2026-12-05T00:00:00Z'), // in a room shown already: left out
        message('m2', 'c', '2026-12-02T00:00:00Z'),
        message('m2', 'c', '2026-12-02T00:00:00Z'), // the same message on two pages
        { resultType: 'channel', channelId: 'd', createdAt: '2026-12-04T00:00:00Z' },
        { resultType: 'person', userId: 'u1' },
        message('m3', 'e'), // no time: last
        { resultType: 'message', messageId: 'm4' }, // no room to open: left out
      ],
    );
    expect(rows.map((r) => r.key)).toEqual([
      'room:d',
      'room:b',
      'message:m2',
      'room:a',
      'person:u1',
      'message:m3',
    ]);
  });
});
