// @vitest-environment jsdom
import { QueryClientProvider, useQuery } from '@tanstack/react-query';
import { cleanup, render, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import {
  ActiveWorkspaceContext,
  NO_ACTIVE_WORKSPACE,
} from '../../workspace/ActiveWorkspaceContext';
import { RoomQueryKeys } from '../roomQueryKeys';
import { createTestQueryClient } from '../testing';
import { useLandingThreadReset } from './useLandingThreadReset';

const KEY = RoomQueryKeys.landingThread('w1');

function RoomScreenProbe({ roomId }: { roomId: string }) {
  useLandingThreadReset(roomId);
  return null;
}

/** Stands for a screen that shows the landing thread while the room screen is up. */
function LandingProbe({ answers, seen }: { answers: string[]; seen: (string | undefined)[] }) {
  const landing = useQuery({
    queryKey: KEY,
    queryFn: () => Promise.resolve({ channelId: answers.shift() ?? 'none' }),
    staleTime: Infinity,
  });
  seen.push(landing.data?.channelId);
  return null;
}

function setup(withLanding: boolean) {
  const client = createTestQueryClient();
  client.setQueryData(KEY, { channelId: 'landing-1' });
  const answers = ['landing-2', 'landing-3'];
  const seen: (string | undefined)[] = [];
  const ui = (roomId: string) => (
    <QueryClientProvider client={client}>
      <ActiveWorkspaceContext.Provider value={{ ...NO_ACTIVE_WORKSPACE, activeWorkspaceId: 'w1' }}>
        <RoomScreenProbe roomId={roomId} />
        {withLanding && <LandingProbe answers={answers} seen={seen} />}
      </ActiveWorkspaceContext.Provider>
    </QueryClientProvider>
  );
  const view = render(ui('landing-1'));
  return { client, seen, show: (roomId: string) => view.rerender(ui(roomId)) };
}

afterEach(cleanup);

describe('the landing thread when the room on screen changes', () => {
  it('drops the cached thread, so home never draws the one just opened as a room', () => {
    const { client, show } = setup(false);
    expect(client.getQueryData(KEY)).toBeUndefined();

    client.setQueryData(KEY, { channelId: 'landing-2' });
    show('landing-1');
    expect(client.getQueryData(KEY)).toEqual({ channelId: 'landing-2' });
    show('other-room');
    expect(client.getQueryData(KEY)).toBeUndefined();
  });

  it('asks again for a screen showing it, once per room change', async () => {
    const { seen, show } = setup(true);
    await waitFor(() => expect(seen.at(-1)).toBe('landing-2'));
    show('landing-1');
    show('other-room');
    await waitFor(() => expect(seen.at(-1)).toBe('landing-3'));
    // The thread opened as a room is never shown again once the room changed.
    expect(seen.slice(seen.lastIndexOf('landing-1') + 1)).not.toContain('landing-1');
  });
});
