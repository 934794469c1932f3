import { describe, expect, it } from 'vitest';
import { searchQuery } from './searchApi';
import { searchRequest } from './searchScope';

const ids = (n: number, p: string) => Array.from({ length: n }, (_, i) => `${p}${i + 1}`);
const params = (q: string) => Object.fromEntries(new URLSearchParams(q));

describe('search requests', () => {
  it('asks for conversations and people only when the filter does not scope the search', () => {
    expect(params(searchQuery(searchRequest('  plan ', undefined)))).toEqual({
      q: 'plan',
      limit: '20',
      include_channel: 'true',
      include_people: 'true',
    });
    expect(params(searchQuery(searchRequest('plan', { from: ['u1'], channelType: 'DM' })))).toEqual(
      {
        q: 'plan',
        limit: '20',
        channel_type: 'DM',
        from: 'u1',
        include_channel: 'false',
        include_people: 'false',
      },
    );
  });

  it('sends only the first ten conversations and authors, and the cursor only when set', () => {
    const q = params(
      searchQuery({
        ...searchRequest('x', { channelIds: ids(12, 'r'), from: ids(11, 'u') }),
        cursor: '',
      }),
    );
    expect(q.channel_ids.split(',')).toEqual(ids(10, 'r'));
    expect(q.from.split(',')).toEqual(ids(10, 'u'));
    expect(q).not.toHaveProperty('cursor');
    expect(params(searchQuery({ q: 'a&b=c', cursor: 'abc' }))).toMatchObject({
      q: 'a&b=c',
      cursor: 'abc',
    });
  });
});
