import { InfiniteQueryObserver } from '@tanstack/react-query';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FetchError } from '../../core/api';
import { installFakeFetch, jsonResponse, type RecordedRequest } from '../../core/api/testing';
import { ERoomRole } from '../roomRoles';
import { ESectionSystemKey } from '../sections';
import { createTestQueryClient } from '../testing';
import {
  EDMFilter,
  EThreadFilter,
  flattenDMs,
  flattenThreads,
  getChannelsLayout,
  getDMs,
  getThreads,
  normalizeChannelsLayout,
  normalizeThreadPage,
  setPreference,
  updateSection,
} from './layoutApi';
import { dmsQuery, threadsQuery } from './layoutQueries';

afterEach(() => vi.unstubAllGlobals());

const sent = (request: RecordedRequest) => {
  const url = new URL(request.url);
  const body = request.init.body === undefined ? undefined : JSON.parse(String(request.init.body));
  return [request.init.method ?? 'GET', url.pathname + url.search, body] as const;
};

describe('layout normalisation', () => {
  it.each<[string, unknown, unknown]>([
    ['no body at all', null, { workspaceType: 'TEAM', sections: [] }],
    [
      'no workspace type, no sections',
      { success: true },
      { success: true, workspaceType: 'TEAM', sections: [] },
    ],
    [
      'an empty workspace type',
      { workspace_type: '', sections: [] },
      { workspaceType: 'TEAM', sections: [] },
    ],
    [
      'a personal workspace',
      { workspace_type: 'PERSONAL' },
      { workspaceType: 'PERSONAL', sections: [] },
    ],
    [
      'a section with nothing but ids',
      { sections: [{ id: 7, name: 12 }] },
      {
        workspaceType: 'TEAM',
        sections: [
          {
            id: '7',
            name: '12',
            displayOrder: 0,
            isCollapsed: false,
            isSystem: false,
            channels: [],
          },
        ],
      },
    ],
    [
      'a full section with a role to normalise',
      {
        sections: [
          {
            id: 's',
            name: 'Starred',
            display_order: 3,
            is_collapsed: true,
            is_system: true,
            system_key: 'starred',
            channels: [{ id: 'r', name: 'R', ownership_level: 'administrator' }],
          },
        ],
      },
      {
        workspaceType: 'TEAM',
        sections: [
          {
            id: 's',
            name: 'Starred',
            displayOrder: 3,
            isCollapsed: true,
            isSystem: true,
            systemKey: 'starred',
            channels: [{ id: 'r', name: 'R', ownershipLevel: ERoomRole.Admin }],
          },
        ],
      },
    ],
  ])('%s', async (_name, wire, expected) => {
    installFakeFetch(jsonResponse(wire));
    await expect(getChannelsLayout('w1')).resolves.toEqual(expected);
  });

  it('gives thread rooms their own section and treats an empty cursor as the last page', () => {
    const page = normalizeThreadPage({
      channels: [
        { id: 'a', name: 'a', systemKey: 'starred', originalSystemKey: 'channels' },
        { id: 'b', name: 'b', systemKey: 'private_threads' },
      ],
      nextCursor: '',
    });
    expect(page.channels?.map((r) => r.originalSystemKey)).toEqual(['channels', 'private_threads']);
    expect(page.nextCursor).toBeNull();
    expect(normalizeChannelsLayout(undefined).sections).toEqual([]);
  });

  it('flattens loaded pages in order, an absent list counting as empty', () => {
    const r = (id: string) => ({ id, name: id });
    expect(
      flattenThreads([{ channels: [r('a')] }, {}, { channels: [r('b')] }]).map((x) => x.id),
    ).toEqual(['a', 'b']);
    expect(flattenDMs([{ dms: [r('c')] }, null, undefined]).map((x) => x.id)).toEqual(['c']);
    expect(flattenThreads(undefined)).toEqual([]);
  });
});

describe('layout requests', () => {
  it.each<[string, () => Promise<unknown>, string, string, unknown, Record<string, string | null>]>(
    [
      [
        'layout',
        () => getChannelsLayout('w/1'),
        'GET',
        '/api/v1/channels_layout/w%2F1?include_preview=true',
        undefined,
        { 'cache-control': 'no-cache', 'x-force-refresh': null },
      ],
      [
        'section update',
        () => updateSection('w1', 's1', { isCollapsed: true, channelIds: ['b', 'a'] }),
        'PUT',
        '/api/v1/channels_layout/w1/s1',
        { is_collapsed: true, channel_ids: ['b', 'a'] },
        {},
      ],
      [
        'preference',
        () => setPreference('w1', 'r1', 'none'),
        'PUT',
        '/api/v1/channels_layout/preferences/w1/r1',
        { section: 'none' },
        {},
      ],
      [
        'threads, first page',
        () => getThreads({ filter: EThreadFilter.Channels, limit: 20 }),
        'GET',
        '/api/v1/channels/threads?filter=channels&limit=20',
        undefined,
        { 'cache-control': 'no-cache', 'x-force-refresh': null },
      ],
      [
        'threads, forced',
        () => getThreads({ cursor: 'c2', forceRefresh: true }),
        'GET',
        '/api/v1/channels/threads?cursor=c2',
        undefined,
        { 'cache-control': 'no-cache', 'x-force-refresh': '1' },
      ],
      [
        'DMs leave "all" out',
        () => getDMs({ filter: EDMFilter.All }),
        'GET',
        '/api/v1/channels/dms?include_preview=true',
        undefined,
        { 'x-force-refresh': null },
      ],
      [
        'DMs, archived',
        () => getDMs({ filter: EDMFilter.Archived, limit: 5 }),
        'GET',
        '/api/v1/channels/dms?include_preview=true&filter=archived&limit=5',
        undefined,
        {},
      ],
    ],
  )('%s', async (_name, call, method, path, body, headers) => {
    const { requests } = installFakeFetch(jsonResponse({ success: true }));
    await call();
    expect(sent(requests[0]!)).toEqual([method, path, body]);
    for (const [name, value] of Object.entries(headers)) {
      expect(requests[0]!.headers.get(name)).toBe(value);
    }
  });

  it('raises an answer with success false as an error', async () => {
    installFakeFetch(jsonResponse({ success: false, error: 'Section not found' }));
    await expect(updateSection('w', 's', { sectionName: 'x' })).rejects.toEqual(
      expect.objectContaining({ message: 'Section not found' }),
    );
    await expect(setPreference('w', 'r', ESectionSystemKey.Starred)).rejects.toBeInstanceOf(
      FetchError,
    );
  });
});

describe('forced refresh of the lists', () => {
  it('is asked only when a fetch follows an invalidation', async () => {
    const { requests } = installFakeFetch(() =>
      jsonResponse({ success: true, dms: [], channels: [], next_cursor: null }),
    );
    const client = createTestQueryClient();
    const forced = () => requests.map((r) => r.headers.get('x-force-refresh'));

    await client.fetchInfiniteQuery(dmsQuery('w1'));
    await client.fetchInfiniteQuery(threadsQuery('w1', EThreadFilter.All));
    expect(forced()).toEqual([null, null]);

    // An observer makes invalidation refetch, as a mounted list does.
    const unsubscribe = new InfiniteQueryObserver(client, dmsQuery('w1')).subscribe(
      () => undefined,
    );
    await client.invalidateQueries({ queryKey: ['room', 'dms', 'w1'] });
    expect(forced()).toEqual([null, null, '1']);

    // Once the forced answer is in, the next plain fetch is plain again.
    await client.refetchQueries({ queryKey: ['room', 'dms', 'w1'] });
    expect(forced()).toEqual([null, null, '1', null]);
    unsubscribe();
  });
});
