import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeFetch, jsonResponse, type RecordedRequest } from '../core/api/testing';
import { createBatchLoader } from './batchLoader';
import { contactMembershipLoader, userInfoLoader } from './userLoaders';

afterEach(() => vi.unstubAllGlobals());

const bodyOf = (request: RecordedRequest) =>
  JSON.parse(String(request.init.body)) as Record<string, string[]>;
const ids = (n: number) => Array.from({ length: n }, (_, i) => `u${i}`);

describe('profile and membership loaders', () => {
  it('answers the lookups of one turn with one request, null for unknown people', async () => {
    const { requests } = installFakeFetch((request) => {
      const asked = bodyOf(request).ids!;
      const users = Object.fromEntries(
        asked.filter((id) => id !== 'u3').map((id) => [id, { id, name: id, location_str: 'X' }]),
      );
      return jsonResponse({ users });
    });
    const answers = await Promise.all(
      ['u1', 'u2', 'u3', 'u1'].map((id) => userInfoLoader.load(id)),
    );
    expect(requests).toHaveLength(1);
    expect(new URL(requests[0]!.url).pathname).toBe('/api/v1/users/info/batch');
    expect(bodyOf(requests[0]!).ids).toEqual(['u1', 'u2', 'u3']);
    expect(answers).toEqual([
      { id: 'u1', name: 'u1', locationStr: 'X' },
      { id: 'u2', name: 'u2', locationStr: 'X' },
      null,
      { id: 'u1', name: 'u1', locationStr: 'X' },
    ]);
  });

  it.each([
    ['profiles', userInfoLoader, 'ids', 120, [50, 50, 20]],
    ['memberships', contactMembershipLoader, 'user_ids', 250, [100, 100, 50]],
  ] as const)(
    'splits many %s into requests of the batch size',
    async (_, loader, key, n, sizes) => {
      const { requests } = installFakeFetch(() => jsonResponse({ users: {}, ids: {} }));
      await loader.loadMany(ids(n));
      expect(requests.map((request) => bodyOf(request)[key]!.length)).toEqual(sizes);
    },
  );

  it('reads people the service does not know as non-members', async () => {
    installFakeFetch(() => jsonResponse({ ids: { u0: { is_member: true, role: 'ADMIN' } } }));
    await expect(contactMembershipLoader.loadMany(['u0', 'u1'])).resolves.toEqual([
      { isMember: true, role: 'ADMIN' },
      { isMember: false, role: '' },
    ]);
  });

  it('fails every lookup of a failed batch and remembers nothing for the next turn', async () => {
    let fail = true;
    const batch = vi.fn(async (keys: readonly string[]) => {
      if (fail) throw new Error('down');
      return keys.map((key) => key.toUpperCase());
    });
    const loader = createBatchLoader({ batch, maxBatchSize: 10 });
    const first = await Promise.allSettled([loader.load('a'), loader.load('b')]);
    expect(first.map((r) => r.status)).toEqual(['rejected', 'rejected']);
    fail = false;
    await expect(loader.load('a')).resolves.toBe('A');
    expect(batch).toHaveBeenCalledTimes(2);
  });
});
