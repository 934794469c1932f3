import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeFetch, jsonResponse, type RecordedRequest } from '../core/api/testing';
import { createRoomMemberLoader } from './memberLoader';
import type { RoomMember } from './roomRecords';
import { ERoomRole } from './roomRoles';

afterEach(() => vi.unstubAllGlobals());

const member = (id: string): RoomMember => ({
  id,
  name: id,
  email: `${id}@x.test`,
  picture: null,
  locationStr: null,
  role: ERoomRole.Member,
  isInvitePending: false,
});

describe('room member loader', () => {
  it('splits 150 lookups in two rooms into batches of 100 and 50, one request per room each', async () => {
    const calls: [string, number][] = [];
    const loader = createRoomMemberLoader({
      fetchMembersByIds: async (roomId, ids) => {
        calls.push([roomId, ids.length]);
        return Object.fromEntries(ids.map((id) => [id, member(id)]));
      },
    });
    // Lookups alternate between the rooms: 75 people in each.
    const lookups = Array.from({ length: 150 }, (_, i) => [i % 2 ? 'b' : 'a', `u${i}`] as const);
    const answers = await Promise.all(lookups.map(([room, user]) => loader.load(room, user)));
    expect(calls).toEqual([
      ['a', 50],
      ['b', 50],
      ['a', 25],
      ['b', 25],
    ]);
    expect(answers.map((answer) => answer?.id)).toEqual(lookups.map(([, user]) => user));
  });

  it('a failed room answers null for its people and leaves the other room alone', async () => {
    const loader = createRoomMemberLoader({
      fetchMembersByIds: async (roomId, ids) => {
        if (roomId === 'gone') throw new Error('HTTP 403');
        return Object.fromEntries(
          ids.filter((id) => id !== 'stranger').map((id) => [id, member(id)]),
        );
      },
    });
    const answers = await Promise.all([
      loader.load('gone', 'u1'),
      loader.load('open', 'u1'),
      loader.load('open', 'stranger'),
      loader.load('open', 'u1'),
    ]);
    expect(answers.map((answer) => answer?.id ?? null)).toEqual([null, 'u1', null, 'u1']);
  });

  it('goes through the by-ids request, each person once per room', async () => {
    const { requests } = installFakeFetch((request: RecordedRequest) => {
      const { ids } = JSON.parse(String(request.init.body)) as { ids: string[] };
      return jsonResponse({
        members: Object.fromEntries(ids.map((id) => [id, { id, role: 'owner' }])),
      });
    });
    const loader = createRoomMemberLoader();
    const [first] = await Promise.all([
      loader.load('r1', 'u1'),
      loader.load('r1', 'u1'),
      loader.load('r1', 'u2'),
    ]);
    expect(requests.map((r) => [new URL(r.url).pathname, JSON.parse(String(r.init.body))])).toEqual(
      [['/api/v1/channels/r1/members/by-ids', { ids: ['u1', 'u2'] }]],
    );
    expect(first).toEqual({ id: 'u1', role: 'OWNER' });
  });
});
