import { describe, expect, it, vi } from 'vitest';
import { FetchError } from '../core/api';
import { createExitMarkers } from './exitMarkers';
import { createRoomAccessGuard } from './roomAccess';
import { RoomQueryKeys } from './roomQueryKeys';
import { createTestQueryClient, room } from './testing';

function setup(path: string) {
  const client = createTestQueryClient();
  const env = {
    client,
    exitMarkers: createExitMarkers(),
    markRoomNotificationsRead: vi.fn(),
    showToast: vi.fn(),
    navigate: vi.fn(),
    currentPath: () => path,
    t: (key: string) => key,
  };
  return { env, guard: createRoomAccessGuard(env) };
}

const status = (statusCode: number) => new FetchError('x', { statusCode });

describe('losing access to a room', () => {
  it.each([
    ['/r/r1', '/r'],
    ['/d/r1', '/d'],
    ['/live/r1', '/live'],
    ['/n/n5/r/r1', '/n'],
    ['/q/r/r1', '/r'],
  ])('on %s it forgets the room, says so and leads to %s, once', async (path, list) => {
    const { env, guard } = setup(path);
    env.client.setQueryData(RoomQueryKeys.roomMeta('r1'), room('r1'));
    env.client.setQueryData(RoomQueryKeys.roomMembers('r1'), []);

    expect(guard.handleMetaError('r1', status(403))).toBe(true);
    expect(guard.handleMetaError('r1', status(404))).toBe(false);

    expect(env.client.getQueryCache().getAll()).toEqual([]);
    await vi.waitFor(() => expect(env.markRoomNotificationsRead).toHaveBeenCalledWith('r1'));
    expect(env.showToast).toHaveBeenCalledOnce();
    expect(env.showToast).toHaveBeenCalledWith({
      type: 'error',
      title: 'chats:accessDenied.title',
      message: 'chats:accessDenied.message',
    });
    expect(env.navigate.mock.calls).toEqual([[list]]);
  });

  it('other failures are left to the screen', () => {
    const { env, guard } = setup('/r/r1');
    for (const error of [
      status(500),
      status(401),
      new Error('offline'),
      new FetchError('x', { isNetworkError: true }),
    ]) {
      expect(guard.handleMetaError('r1', error)).toBe(false);
    }
    expect(env.showToast).not.toHaveBeenCalled();
  });

  it('a room the user just left is forgotten quietly', () => {
    const { env, guard } = setup('/r/r1');
    env.exitMarkers.mark('r1');
    guard.handleMetaError('r1', status(404));
    expect(env.showToast).not.toHaveBeenCalled();
    expect(env.navigate).not.toHaveBeenCalled();
  });
});
