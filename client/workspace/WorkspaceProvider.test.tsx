// @vitest-environment jsdom
import { cleanup, screen, waitFor } from '@testing-library/react';
import { useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeFetch, jsonResponse } from '../core/api/testing';
import { queryClient } from '../core/query/queryCache';
import { ActiveWorkspaceIdStore, UserStore } from '../core/stores';
import { installMemoryStorage } from '../core/stores/testing';
import { toastStore } from '../core/ui/toastStore';
import { activeWorkspaceIdSource } from './activeWorkspaceIdSource';
import { renderInWorkspace } from './testing';
import { useActiveWorkspace } from './ActiveWorkspaceContext';
import { WorkspaceQueryKeys } from './workspaceQueryKeys';

const list = (active: string) => ({
  active_workspace_id: active,
  workspaces: [
    { id: 'w1', name: 'One', type: 'TEAM', role: 'OWNER', is_blocked: false },
    { id: 'w2', name: 'Two', type: 'TEAM', role: 'MEMBER', is_blocked: true },
  ],
});

function Probe() {
  const state = useActiveWorkspace();
  const { pathname, search } = useLocation();
  return (
    <>
      <p data-testid="probe">
        {state.activeWorkspace?.name ?? '-'}/{String(state.activeWorkspaceBlocked)}
      </p>
      <p data-testid="address">{pathname + search}</p>
    </>
  );
}

/** The stand-in's workspace answers, with the switch either accepted or refused. */
function fakeService({ refuseSwitch }: { refuseSwitch: boolean }) {
  let active = 'w1';
  return installFakeFetch(({ url, init }) => {
    const path = new URL(url).pathname;
    if (path.endsWith('/users/me/workspaces')) return jsonResponse(list(active));
    if (path.endsWith('/members/count')) return jsonResponse({ count: 2 });
    if (path.endsWith('/users/active_workspace')) {
      if (refuseSwitch) return jsonResponse({ error: 'Not a member of this workspace' }, 403);
      active = (JSON.parse(String(init.body)) as { workspace_id: string }).workspace_id;
      return jsonResponse({ success: true });
    }
    return jsonResponse({ error: 'unexpected' }, 404);
  });
}

// A data router, as the application uses.
const start = (path: string) => renderInWorkspace(<Probe />, path);

beforeEach(() => {
  installMemoryStorage();
  UserStore.set({ id: 'user-1' });
});
afterEach(() => {
  cleanup();
  queryClient.clear();
  vi.unstubAllGlobals();
});

describe('the active workspace in a window', () => {
  it('follows a "workspaceId" in the route and tells the engines outside React', async () => {
    const { requests } = fakeService({ refuseSwitch: false });
    start('/here?workspaceId=w2&x=1');
    await waitFor(() => expect(screen.getByTestId('probe').textContent).toBe('Two/true'));
    await waitFor(() => expect(screen.getByTestId('address').textContent).toBe('/here?x=1'));
    expect(activeWorkspaceIdSource.get()).toBe('w2');
    expect(ActiveWorkspaceIdStore.get()).toBe('w2');
    const switches = requests.filter((r) => r.url.endsWith('/users/active_workspace'));
    expect(switches.map((r) => JSON.parse(String(r.init.body)))).toEqual([{ workspace_id: 'w2' }]);
  });

  it('keeps the workspace and says why when the service refuses a switch', async () => {
    fakeService({ refuseSwitch: true });
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    start('/here?workspaceId=w2');
    await waitFor(() => expect(toastStore.getToasts()).toHaveLength(1));
    expect(toastStore.getToasts()[0]).toMatchObject({
      type: 'error',
      title: 'Failed to switch workspace',
      message: 'Not a member of this workspace',
    });
    expect(error.mock.calls[0]?.[0]).toBe('[WorkspaceSelector] Error switching workspace:');
    expect(screen.getByTestId('probe').textContent).toBe('One/false');
    await waitFor(() => expect(screen.getByTestId('address').textContent).toBe('/here'));
    expect(activeWorkspaceIdSource.get()).toBe('w1');
  });

  it('decides on the list the service gives, not on one restored from the cache', async () => {
    // The cache still says w2 is active; the service has moved the person to w1 since.
    queryClient.setQueryData(
      WorkspaceQueryKeys.list('acc-1'),
      {
        activeWorkspaceId: 'w2',
        workspaces: list('w2').workspaces.map((w) => ({ ...w, isBlocked: w.is_blocked })),
      },
      // Restored entries count as stale, as after a restart.
      { updatedAt: 0 },
    );
    const { requests } = fakeService({ refuseSwitch: false });
    start('/here?workspaceId=w2');
    await waitFor(() => expect(screen.getByTestId('address').textContent).toBe('/here'));
    await waitFor(() => expect(screen.getByTestId('probe').textContent).toBe('Two/true'));
    const switches = requests.filter((r) => r.url.endsWith('/users/active_workspace'));
    expect(switches).toHaveLength(1);
  });
});
