import { describe, expect, it } from 'vitest';
import {
  getAllRepliesThreadRoute,
  getBookmarkRoute,
  getDMsRoute,
  getNotificationRoute,
  getRoomPath,
  getRoomRoute,
  getRoomRouteForType,
  getSearchRoomRoute,
  getSearchRoute,
  getThreadsRoute,
  getThreadsRouteFromSection,
} from './routeBuilders';
import { ERoomMain, ERoomPanel, ERoomTab } from './routes';
import { encodeSearchFilter, parseSearchFilter } from './searchFilter';

const EMPTY_MESSAGE = 'messageId=&threadRootId=&main=';

describe('route builders', () => {
  it.each<[string, string, string]>([
    ['room path, threads by default', getRoomPath('abc'), '/r/abc'],
    ['room path of a live room', getRoomPath('abc', ERoomTab.Live), '/live/abc'],
    ['room route with no options', getRoomRoute('abc'), `/r/abc?${EMPTY_MESSAGE}`],
    [
      'room route with every option, in order',
      getRoomRoute('abc', ERoomTab.DMs, {
        hint: 'a b',
        panel: ERoomPanel.CodePreview,
        main: ERoomMain.Replies,
        threadRootId: 't',
        messageId: 'm',
      }),
      '/d/abc?messageId=m&threadRootId=t&main=replies&panel=code-preview&hint=a%20b',
    ],
    ['room route of a DM', getRoomRouteForType('x', true), `/d/x?${EMPTY_MESSAGE}`],
    ['room route of a thread', getRoomRouteForType('x', false), `/r/x?${EMPTY_MESSAGE}`],
    ['room id cannot add segments', getRoomPath('a/b?c'), '/r/a%2Fb%3Fc'],
    ['notification without a room', getNotificationRoute('n1', { messageId: 'm' }), '/'],
    ['notification with a room only', getNotificationRoute('n1', { roomId: 'r1' }), '/n/n1/r/r1'],
    [
      'notification with a message id only',
      getNotificationRoute('n1', { roomId: 'r1', messageId: 'm' }),
      '/n/n1/r/r1?messageId=m&main=channel',
    ],
    [
      'notification whose thread root is the message',
      getNotificationRoute('n1', { roomId: 'r1', messageId: 'm', threadRootId: 'm' }),
      '/n/n1/r/r1?messageId=m&main=channel',
    ],
    [
      'notification of a reply',
      getNotificationRoute('n1', { roomId: 'r1', messageId: 'm', threadRootId: 't' }),
      '/n/n1/r/r1?messageId=m&threadRootId=t&main=replies',
    ],
    [
      'notification of a thread root only',
      getNotificationRoute('n1', { roomId: 'r1', threadRootId: 't' }),
      '/n/n1/r/r1?threadRootId=t&main=replies',
    ],
    [
      'bookmark id is percent-encoded',
      getBookmarkRoute('b/1 x', { roomId: 'r1', messageId: 'm' }),
      '/b/b%2F1%20x/r/r1?messageId=m&main=channel',
    ],
    ['bookmark without a message', getBookmarkRoute('b1', { roomId: 'r1' }), '/b/b1/r/r1'],
    [
      'reply thread with extra keys, arrays repeated, absent left out',
      getAllRepliesThreadRoute('r1', 't', { panel: 'files', x: ['1', '2'], gone: undefined }),
      '/n/replies/r/r1?main=replies&threadRootId=t&panel=files&x=1&x=2',
    ],
    ['search with nothing', getSearchRoute(), `/q?q=&filter=&${EMPTY_MESSAGE}`],
    [
      'search trims the query and encodes the filter',
      getSearchRoute({ query: '  a&b ', filter: { includePeople: true, from: [] } }),
      `/q?q=a%26b&filter=${encodeURIComponent('{"includePeople":true}')}&${EMPTY_MESSAGE}`,
    ],
    [
      'search with an already encoded filter',
      getSearchRoute({ query: 'x', filter: '{"channelId":"c"}' }),
      `/q?q=x&filter=${encodeURIComponent('{"channelId":"c"}')}&${EMPTY_MESSAGE}`,
    ],
    [
      'search result of a channel message',
      getSearchRoomRoute({ roomId: 'r1', query: 'x', messageId: 'm', threadRootId: 'm' }),
      '/q/r/r1?q=x&filter=&messageId=m&main=',
    ],
    [
      'search result of a reply',
      getSearchRoomRoute({ roomId: 'r1', messageId: 'm', threadRootId: 't' }),
      '/q/r/r1?q=&filter=&messageId=m&threadRootId=t&main=replies',
    ],
    [
      'search result with a thread root but no message is no reply',
      getSearchRoomRoute({ roomId: 'r1', threadRootId: 't' }),
      '/q/r/r1?q=&filter=&messageId=&main=',
    ],
    ['threads, all', getThreadsRoute(), '/r'],
    ['threads, filtered', getThreadsRoute('starred'), '/r?filter=starred'],
    ['DMs, all', getDMsRoute('all'), '/d'],
    ['DMs, filtered', getDMsRoute('unread'), '/d?filter=unread'],
    ['section archives', getThreadsRouteFromSection('archives'), '/r?filter=archived'],
    ['section private threads', getThreadsRouteFromSection('private_threads'), '/r?filter=private'],
    ['section unknown', getThreadsRouteFromSection('folder:1'), '/r'],
    ['section inherited name', getThreadsRouteFromSection('toString'), '/r'],
    ['section absent', getThreadsRouteFromSection(undefined), '/r'],
  ])('%s', (_, actual, expected) => {
    expect(actual).toBe(expected);
  });
});

describe('search filter', () => {
  it.each<[string, unknown, object | undefined]>([
    ['not JSON', '{nope', undefined],
    ['JSON that is not an object', '[1]', undefined],
    ['all fields of the wrong type', '{"channelId":1,"from":"u","includePeople":"yes"}', undefined],
    [
      'arrays with a non-text element are dropped',
      '{"from":["u",2],"channelType":"dm"}',
      {
        channelType: 'dm',
      },
    ],
    ['empty arrays are no filter', '{"channelIds":[],"from":[]}', undefined],
    ['unknown fields are dropped', '{"x":1,"includeChannel":false}', { includeChannel: false }],
    ['the first of several values', ['{"channelId":"a"}', '{"channelId":"b"}'], { channelId: 'a' }],
    ['nothing', undefined, undefined],
  ])('parse: %s', (_, value, expected) => {
    expect(parseSearchFilter(value as string)).toEqual(expected);
  });

  it('encodes only kept fields and round-trips them', () => {
    expect(encodeSearchFilter({ channelIds: [], from: [] })).toBeUndefined();
    expect(encodeSearchFilter(undefined)).toBeUndefined();
    const filter = {
      includePeople: true,
      from: ['u1', 'u2'],
      channelId: 'c',
      channelIds: ['c', 'd'],
      channelType: 'dm',
      includeChannel: false,
    };
    const text = encodeSearchFilter(filter)!;
    expect(parseSearchFilter(text)).toEqual(filter);
  });
});
