import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeFetch, jsonResponse } from '../core/api/testing';
import {
  acceptInvitation,
  blockUser,
  checkActiveWorkspaceMembersBatch,
  deactivateWorkspaceMember,
  memberSearchQuery,
  postUsersOnboarding,
  unblockUser,
} from './workspaceApi';

afterEach(() => vi.unstubAllGlobals());

const pathOf = (url: string) => {
  const parsed = new URL(url);
  return parsed.pathname + parsed.search;
};

describe('workspace requests', () => {
  it.each([
    [{}, ''],
    [
      { q: 'a b&c', limit: 50, offset: 0, showScoped: true },
      '?q=a%20b%26c&limit=50&offset=0&show_scoped=true',
    ],
    [{ q: '', offset: 100, showScoped: false }, '?offset=100&show_scoped=false'],
    [{ limit: Number.NaN }, ''],
  ])('member search query for %j', (search, expected) => {
    expect(memberSearchQuery(search)).toBe(expected);
  });

  it.each([
    ['block', () => blockUser('w1', 'u/1'), '/api/users/workspaces/w1/members/u%2F1/block'],
    ['unblock', () => unblockUser('w1', 'u1'), '/api/users/workspaces/w1/members/u1/unblock'],
    [
      'deactivate',
      () => deactivateWorkspaceMember('w?1', 'u1'),
      '/api/v1/users/workspaces/w%3F1/members/u1',
    ],
    ['accept', () => acceptInvitation('t/k n'), '/api/v1/users/invitations/t%2Fk%20n/accept'],
  ])('%s goes to its exact path', async (_, send, path) => {
    const { requests } = installFakeFetch(() => jsonResponse({ success: true }));
    await send();
    expect(pathOf(requests[0]!.url)).toBe(path);
  });

  it('answers an empty membership check without asking', async () => {
    const { requests } = installFakeFetch(() => jsonResponse({}));
    await expect(checkActiveWorkspaceMembersBatch([])).resolves.toEqual({});
    expect(requests).toHaveLength(0);
  });

  it('reads any onboarding action but pending invitations as a personal start', async () => {
    installFakeFetch(() => jsonResponse({ action: 'existing_workspace', workspace_id: 'w1' }));
    await expect(postUsersOnboarding()).resolves.toEqual({
      action: 'create_personal',
      workspaceId: 'w1',
    });
  });
});
