// @vitest-environment jsdom
import { QueryClientProvider } from '@tanstack/react-query';
import { act, cleanup, render } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router';
import { afterEach, describe, expect, it } from 'vitest';
import {
  ActiveWorkspaceContext,
  NO_ACTIVE_WORKSPACE,
} from '../../workspace/ActiveWorkspaceContext';
import { RoomQueryKeys } from '../roomQueryKeys';
import { createTestQueryClient, layoutOf, room } from '../testing';
import { useLandingWithoutThreads } from './useLandingWithoutThreads';

function Probe({ seen }: { seen: string[] }) {
  useLandingWithoutThreads();
  seen.push(useLocation().pathname);
  return null;
}

function renderAt(path: string, threads: boolean, workspaceId = 'w1') {
  const client = createTestQueryClient();
  const layout = layoutOf(threads ? [room('t')] : []);
  layout.sections[0]!.systemKey = 'private_threads';
  client.setQueryData(RoomQueryKeys.channelsLayout(workspaceId), layout);
  const seen: string[] = [];
  const ui = (id: string) => (
    <QueryClientProvider client={client}>
      <ActiveWorkspaceContext.Provider value={{ ...NO_ACTIVE_WORKSPACE, activeWorkspaceId: id }}>
        <MemoryRouter initialEntries={[path]}>
          <Probe seen={seen} />
        </MemoryRouter>
      </ActiveWorkspaceContext.Provider>
    </QueryClientProvider>
  );
  const view = render(ui(workspaceId));
  return { seen, client, rerender: (id: string) => view.rerender(ui(id)) };
}

afterEach(cleanup);

describe('landing a user without threads', () => {
  it.each<[string, boolean, string]>([
    ['the list without threads goes to compose', false, '/'],
    ['the list with threads stays', true, '/r'],
    // A just-created first room is not yet in the layout: its screen must not bounce.
    ['a room path stays even without threads', false, '/r/new-room'],
  ])('%s', (_name, threads, end) => {
    const path = end === '/' ? '/r' : end;
    const { seen } = renderAt(path, threads);
    expect(seen.at(-1)).toBe(end);
  });

  it('waits for a refetch to end before deciding', async () => {
    const client = createTestQueryClient();
    const empty = layoutOf([]);
    client.setQueryData(RoomQueryKeys.channelsLayout('w1'), empty);
    let resolve: (v: unknown) => void = () => undefined;
    const refetch = client.fetchQuery({
      queryKey: RoomQueryKeys.channelsLayout('w1'),
      queryFn: () => new Promise((r) => (resolve = r)),
      staleTime: 0,
    });
    const seen: string[] = [];
    render(
      <QueryClientProvider client={client}>
        <ActiveWorkspaceContext.Provider
          value={{ ...NO_ACTIVE_WORKSPACE, activeWorkspaceId: 'w1' }}
        >
          <MemoryRouter initialEntries={['/r']}>
            <Probe seen={seen} />
          </MemoryRouter>
        </ActiveWorkspaceContext.Provider>
      </QueryClientProvider>,
    );
    expect(seen.at(-1)).toBe('/r');
    const withThread = layoutOf([room('t')]);
    withThread.sections[0]!.systemKey = 'private_threads';
    await act(async () => {
      resolve(withThread);
      await refetch;
    });
    expect(seen.at(-1)).toBe('/r');
  });
});
