import { describe, expect, it } from 'vitest';
import { encodeSearchFilter, parseSearchFilter } from '../core/navigation/searchFilter';
import { ESearchChannelType } from '../rooms/channelSearch';
import { searchQuery } from './searchApi';
import {
  anyConversationKey,
  chosenIds,
  toggled,
  withAuthors,
  withConversations,
  withType,
  type ChosenConversation,
} from './searchFilterState';
import { searchRequest } from './searchScope';

const ROOMS: Record<string, ChosenConversation> = {
  dm: { id: 'dm', name: 'Ann', channelType: 'DM', memberCount: 2 },
  solo: { id: 'solo', name: 'Notes', channelType: 'AI_THREAD', memberCount: 1 },
  team: { id: 'team', name: 'Plan', channelType: 'AI_THREAD', memberCount: 3 },
  general: { id: 'general', name: 'general', channelType: 'PUBLIC_CHANNEL', memberCount: 40 },
};
const describeRoom = (id: string) => ROOMS[id];
const ids = (n: number, prefix = 'u') => Array.from({ length: n }, (_, i) => `${prefix}${i}`);

describe('search filter choices', () => {
  it.each([
    ['all', undefined, ['dm', 'solo', 'team', 'general', 'gone']],
    [ESearchChannelType.Dm, 'DM', ['dm']],
    [ESearchChannelType.Private, 'PRIVATE', ['solo']],
    [ESearchChannelType.Shared, 'SHARED', ['team']],
    [ESearchChannelType.Channel, 'CHANNEL', ['general']],
  ] as const)(
    'type %s keeps only the chosen conversations of that type',
    (type, channelType, kept) => {
      const next = withType(
        { channelId: 'dm', channelIds: ['dm', 'solo', 'team', 'general', 'gone'], from: ['u1'] },
        type,
        describeRoom,
      );
      expect(next).toEqual({
        channelIds: kept,
        ...(channelType ? { channelType } : {}),
        from: ['u1'],
      });
    },
  );

  it('drops a filter that a choice leaves empty, so the route loses it', () => {
    expect(withType({ channelType: 'DM' }, 'all', describeRoom)).toBeUndefined();
    expect(withType({ channelIds: ['general'] }, ESearchChannelType.Dm, describeRoom)).toEqual({
      channelType: 'DM',
    });
    expect(withAuthors({ from: ['u1'] }, [])).toBeUndefined();
    expect(encodeSearchFilter(withConversations({ channelId: 'dm' }, []))).toBeUndefined();
  });

  it('choosing conversations replaces the single one a scoped search came with', () => {
    const start = { channelId: 'dm', channelType: 'DM' };
    expect(chosenIds(start, 'channelIds')).toEqual(['dm']);
    const next = withConversations(start, toggled(chosenIds(start, 'channelIds'), 'general'));
    expect(next).toEqual({ channelIds: ['dm', 'general'], channelType: 'DM' });
    expect(withConversations(next, toggled(['dm', 'general'], 'dm'))).toEqual({
      channelIds: ['general'],
      channelType: 'DM',
    });
  });

  it('holds at most ten people and ten conversations', () => {
    expect(toggled(ids(10), 'u99')).toEqual(ids(10));
    expect(toggled(ids(10), 'u3')).toHaveLength(9);
    expect(withAuthors(undefined, ids(12))?.from).toEqual(ids(10));
    expect(withConversations(undefined, ids(12, 'r'))?.channelIds).toEqual(ids(10, 'r'));
    // A route edited by hand with more still sends only the first ten of each.
    const query = new URLSearchParams(
      searchQuery(searchRequest('plan', { from: ids(12), channelIds: ids(11, 'r') })),
    );
    expect(query.get('from')!.split(',')).toEqual(ids(10));
    expect(query.get('channel_ids')!.split(',')).toEqual(ids(10, 'r'));
  });

  it('a people choice asks for messages only; clearing it asks for conversations and people again', () => {
    const withPeople = withAuthors(undefined, ['u1']);
    expect(searchRequest('plan', withPeople)).toMatchObject({
      includeChannel: false,
      includePeople: false,
    });
    // The chips' state survives the route: what is written is read back the same.
    expect(parseSearchFilter(encodeSearchFilter(withPeople))).toEqual(withPeople);
    expect(searchRequest('plan', withAuthors(withPeople, []))).toMatchObject({
      includeChannel: true,
      includePeople: true,
    });
  });

  it.each([
    ['DM', 'search.anyDm'],
    ['PRIVATE', 'search.anyPrivate'],
    ['SHARED', 'search.anyShared'],
    ['CHANNEL', 'search.anyChannel'],
    [undefined, 'search.anywhere'],
  ])('the In chip reads %s as %s while nothing is chosen', (type, key) => {
    expect(anyConversationKey(type)).toBe(key);
  });
});
