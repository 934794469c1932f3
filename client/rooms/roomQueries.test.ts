import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeFetch, jsonResponse } from '../core/api/testing';
import { persistShouldDehydrateQuery } from '../core/query/cachePersistence';
import { UserQueryKeys } from '../workspace/userQueryKeys';
import {
  roomMemberQuery,
  roomMembersByIdsQueries,
  roomMembersQuery,
  searchChannelsQuery,
} from './roomQueries';
import { RoomQueryKeys } from './roomQueryKeys';
import { createTestQueryClient } from './testing';

afterEach(() => vi.unstubAllGlobals());

const wireMember = (id: string, extra: object = {}) => ({
  id,
  name: `Name ${id}`,
  email: `${id}@x.test`,
  picture: `https://img/${id}`,
  location_str: 'Oslo',
  role: 'MEMBER',
  is_invite_pending: false,
  ...extra,
});

describe('cached room reads', () => {
  it('copies arriving members into the profile cache, pending invitations aside', async () => {
    installFakeFetch((request) =>
      new URL(request.url).pathname.endsWith('/by-ids')
        ? jsonResponse({ members: { u3: wireMember('u3') } })
        : jsonResponse({
            members: [
              wireMember('u1'),
              wireMember('pending:p@x.test', { is_invite_pending: true }),
            ],
          }),
    );
    const client = createTestQueryClient();
    client.setQueryData(UserQueryKeys.userInfo('u1'), { id: 'u1', name: 'Stale', bio: 'kept' });

    await client.fetchQuery(roomMembersQuery('r1'));
    await client.fetchQuery(roomMemberQuery('r1', 'u3'));

    expect(client.getQueryData(UserQueryKeys.userInfo('u1'))).toEqual({
      id: 'u1',
      name: 'Name u1',
      email: 'u1@x.test',
      picture: 'https://img/u1',
      locationStr: 'Oslo',
      bio: 'kept',
    });
    expect(client.getQueryData(UserQueryKeys.userInfo('u3'))).toMatchObject({ name: 'Name u3' });
    expect(client.getQueryData(UserQueryKeys.userInfo('pending:p@x.test'))).toBeUndefined();
  });

  it('keeps single members out of the persisted cache but member lists in it', async () => {
    installFakeFetch(() => jsonResponse({ members: {} }));
    const client = createTestQueryClient();
    await client.fetchQuery(roomMemberQuery('r1', 'u9'));
    client.setQueryData(RoomQueryKeys.roomMembers('r1'), []);
    const persisted = (key: readonly unknown[]) =>
      persistShouldDehydrateQuery(client.getQueryCache().find({ queryKey: key, exact: true })!);
    expect(client.getQueryData(RoomQueryKeys.roomMember('r1', 'u9'))).toBeNull();
    expect(persisted(RoomQueryKeys.roomMember('r1', 'u9'))).toBe(false);
    expect(persisted(RoomQueryKeys.roomMembers('r1'))).toBe(true);
  });

  it('asks once per person and never for a missing room or person', () => {
    const keys = roomMembersByIdsQueries('r1', ['u1', '', 'u2', 'u1']).map((q) => q.queryKey);
    expect(keys).toEqual([
      RoomQueryKeys.roomMember('r1', 'u1'),
      RoomQueryKeys.roomMember('r1', 'u2'),
    ]);
    for (const query of [roomMemberQuery('', 'u1'), roomMemberQuery('r1', null)]) {
      expect(query).toMatchObject({
        queryKey: ['room', 'member', 'disabled'],
        enabled: false,
        initialData: null,
      });
    }
  });

  it('searches rooms by the trimmed text, and not at all for white space', () => {
    expect(searchChannelsQuery('  ops ').queryKey).toEqual([
      'room',
      'searchChannels',
      'ops',
      'all',
    ]);
    expect(searchChannelsQuery('ops', 'DM').queryKey).toEqual([
      'room',
      'searchChannels',
      'ops',
      'DM',
    ]);
    expect(searchChannelsQuery('   ').enabled).toBe(false);
  });
});
