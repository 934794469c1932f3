import { QueryClient, QueryObserver } from '@tanstack/react-query';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeFetch, jsonResponse } from '../core/api/testing';
import { updateWorkspaceOptimistically } from './updateWorkspace';
import type { MyWorkspaces } from './workspaceRecords';
import { WorkspaceQueryKeys } from './workspaceQueryKeys';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

const KEY = WorkspaceQueryKeys.list('acc');
const before: MyWorkspaces = {
  activeWorkspaceId: 'w1',
  workspaces: [
    { id: 'w1', name: 'Acme', type: 'TEAM', role: 'OWNER' },
    { id: 'w2', name: 'Other', type: 'TEAM', role: 'MEMBER' },
  ],
};

function cacheWithList(refetched: MyWorkspaces) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const queryFn = vi.fn(async () => refetched);
  client.setQueryData(KEY, before);
  // The list is on screen, so invalidating it fetches it again.
  new QueryObserver(client, { queryKey: KEY, queryFn, staleTime: Infinity }).subscribe(() => {});
  return { client, queryFn };
}

const names = (client: QueryClient) =>
  client.getQueryData<MyWorkspaces>(KEY)!.workspaces.map((workspace) => workspace.name);

describe('renaming a workspace', () => {
  it('shows the new name at once and keeps the active workspace when a refetch reports another', async () => {
    vi.useFakeTimers();
    const { client, queryFn } = cacheWithList({
      ...before,
      activeWorkspaceId: 'w2',
      workspaces: [{ ...before.workspaces[0]!, name: 'Acme 2' }, before.workspaces[1]!],
    });
    let answer!: (response: Response) => void;
    const { requests } = installFakeFetch(() => new Promise((resolve) => (answer = resolve)));
    const done = updateWorkspaceOptimistically(client, KEY, 'w1', { name: 'Acme 2' });
    await vi.waitFor(() => expect(requests).toHaveLength(1));
    expect(names(client)).toEqual(['Acme 2', 'Other']);
    expect(requests[0]!.init.method).toBe('PATCH');
    expect(JSON.parse(String(requests[0]!.init.body))).toEqual({ name: 'Acme 2' });
    answer(jsonResponse({ success: true }));
    await done;
    await vi.advanceTimersByTimeAsync(100);
    await vi.waitFor(() => expect(queryFn).toHaveBeenCalled());
    await vi.waitFor(() =>
      expect(client.getQueryData<MyWorkspaces>(KEY)!.activeWorkspaceId).toBe('w1'),
    );
  });

  it('puts the old name back when the service refuses', async () => {
    const { client } = cacheWithList(before);
    installFakeFetch(() =>
      jsonResponse({ error: 'Only workspace owners and admins can do this' }, 403),
    );
    await expect(
      updateWorkspaceOptimistically(client, KEY, 'w1', { name: 'Nope' }),
    ).rejects.toThrow('Only workspace owners and admins can do this');
    expect(names(client)).toEqual(['Acme', 'Other']);
  });

  it('sends auto-admission settings in the wire shape', async () => {
    const { client } = cacheWithList(before);
    const { requests } = installFakeFetch(() => jsonResponse({ success: true }));
    await updateWorkspaceOptimistically(client, KEY, 'w1', {
      subdomain: null,
      wsSettings: { autoAdmission: { enabled: false, domain: null } },
    });
    expect(JSON.parse(String(requests[0]!.init.body))).toEqual({
      subdomain: null,
      ws_settings: { auto_admission: { enabled: false, domain: null } },
    });
    expect(names(client)).toEqual(['Acme', 'Other']);
  });
});
