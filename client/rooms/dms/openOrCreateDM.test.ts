import { describe, expect, it, vi } from 'vitest';
import { RoomQueryKeys } from '../roomQueryKeys';
import type { FoundDM } from '../roomsApi';
import { createTestQueryClient, layoutOf, room } from '../testing';
import { getCanonicalDmName } from './canonicalDmName';
import { openOrCreateDM, type OpenOrCreateDMEnvironment } from './openOrCreateDM';

const ME = 'u-me';

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

function setup(found: FoundDM | (() => Promise<FoundDM>) = { exists: false, channelId: null }) {
  const client = createTestQueryClient();
  const navigate = vi.fn();
  const findDM = vi.fn(typeof found === 'function' ? found : () => Promise.resolve(found));
  const getOrCreateLandingDM = vi.fn(() => Promise.resolve('landing'));
  const env: OpenOrCreateDMEnvironment = {
    client,
    workspaceId: 'w1',
    currentUserId: ME,
    navigate,
    api: { findDM, getOrCreateLandingDM },
  };
  return { client, navigate, findDM, getOrCreateLandingDM, env };
}

describe('canonical DM name', () => {
  it('is the same for the same people in any order, with or without the user', () => {
    const a = getCanonicalDmName(['u-b', 'u-a'], ME);
    expect(a).toBe('dm:u-a:u-b:u-me');
    expect(getCanonicalDmName(['u-a', ME, 'u-b', 'u-a'], ME)).toBe(a);
  });
});

describe('openOrCreateDM', () => {
  it('opens a DM of the cached layout without asking the service', async () => {
    const { client, env, findDM, navigate } = setup();
    const dm = room('dm1', { isDm: true, canonicalName: getCanonicalDmName(['u-a', 'u-b'], ME) });
    client.setQueryData(RoomQueryKeys.channelsLayout('w1'), layoutOf([room('c1'), dm]));
    const before = vi.fn();

    const result = await openOrCreateDM(env, ['u-b', 'u-a', 'u-b', ''], {
      beforeLeaveToDM: before,
      extraQuery: 'selecting=true',
      navigation: 'push',
    });

    expect(result).toEqual({ kind: 'existing', roomId: 'dm1' });
    expect(findDM).not.toHaveBeenCalled();
    expect(before).toHaveBeenCalledOnce();
    expect(navigate).toHaveBeenCalledWith(expect.stringMatching(/^\/d\/dm1\?.*&selecting=true$/), {
      replace: false,
    });
  });

  it.each([
    ['the service knows it', { exists: true, channelId: 'dm9' }, {}, 'dm9'],
    [
      'a new set of people goes to the landing DM',
      { exists: false, channelId: null },
      {},
      'landing',
    ],
    [
      'already in the landing DM: stays',
      { exists: false, channelId: null },
      { isCurrentRoomLandingDM: true },
      null,
    ],
    [
      'already in that DM: stays',
      { exists: true, channelId: 'here' },
      { currentRoomId: 'here' },
      null,
    ],
  ])('%s', async (_name, found, options, target) => {
    const { env, navigate } = setup(found);
    await openOrCreateDM(env, ['u-a'], options);
    if (target)
      expect(navigate).toHaveBeenCalledWith(expect.stringContaining(`/d/${target}`), {
        replace: true,
      });
    else expect(navigate).not.toHaveBeenCalled();
  });

  it('never navigates for an attempt aborted while its answers were on their way', async () => {
    const slow = deferred<FoundDM>();
    const { env, navigate, findDM } = setup();
    findDM.mockImplementationOnce(() => slow.promise);
    findDM.mockImplementationOnce(() => Promise.resolve({ exists: true, channelId: 'dm-new' }));

    const first = new AbortController();
    const late = openOrCreateDM(env, ['u-a'], { signal: first.signal });
    first.abort();
    await openOrCreateDM(env, ['u-a', 'u-b'], { signal: new AbortController().signal });
    slow.resolve({ exists: true, channelId: 'dm-old' });

    expect(await late).toEqual({ kind: 'aborted' });
    expect(navigate).toHaveBeenCalledTimes(1);
    expect(navigate.mock.calls[0]![0]).toContain('/d/dm-new');
  });

  it('does not go to the landing DM when aborted while asking for it', async () => {
    const { env, navigate, getOrCreateLandingDM } = setup();
    const landing = deferred<string>();
    getOrCreateLandingDM.mockImplementationOnce(() => landing.promise);
    const abort = new AbortController();
    const attempt = openOrCreateDM(env, ['u-a'], { signal: abort.signal });
    await vi.waitFor(() => expect(getOrCreateLandingDM).toHaveBeenCalled());
    abort.abort();
    landing.resolve('landing');
    expect(await attempt).toEqual({ kind: 'aborted' });
    expect(navigate).not.toHaveBeenCalled();
  });

  it('uses the cached landing DM instead of asking again', async () => {
    const { client, env, getOrCreateLandingDM, navigate } = setup();
    client.setQueryData(RoomQueryKeys.landingDM('w1'), 'cached-landing');
    await openOrCreateDM(env, ['u-a']);
    expect(getOrCreateLandingDM).not.toHaveBeenCalled();
    expect(navigate.mock.calls[0]![0]).toContain('/d/cached-landing');
  });
});
