import { describe, expect, it, vi } from 'vitest';
import { applyWorkspaceIdQuery } from './workspaceQuery';

const workspaces = [{ id: 'w1' }, { id: 'w2' }];

describe('workspaceId in the route', () => {
  it.each([
    [
      'member: switch and drop the key',
      '?a=x%20y&workspaceId=w2&b=1',
      workspaces,
      '?a=x%20y&b=1',
      'w2',
    ],
    ['only key', '?workspaceId=w2', workspaces, '', 'w2'],
    ['not a member: stay and drop the key', '?workspaceId=w9', workspaces, '', undefined],
    ['list still loading: wait', '?workspaceId=w2', undefined, undefined, undefined],
    [
      'already active: no switch, the key still goes',
      '?workspaceId=w1&a=1',
      workspaces,
      '?a=1',
      undefined,
    ],
    // A cached list may name a workspace the service has changed since: nothing before it is fresh.
    [
      'list loading or refreshing, even naming the active one: wait',
      '?workspaceId=w1',
      undefined,
      undefined,
      undefined,
    ],
    ['no key', '?a=1', workspaces, undefined, undefined],
  ])('%s', (_, search, list, expected, switchedTo) => {
    const switchWorkspace = vi.fn();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(
      applyWorkspaceIdQuery({ search, activeWorkspaceId: 'w1', workspaces: list, switchWorkspace }),
    ).toBe(expected);
    if (switchedTo) expect(switchWorkspace).toHaveBeenCalledWith(switchedTo);
    else expect(switchWorkspace).not.toHaveBeenCalled();
    if (search === '?workspaceId=w9') {
      expect(warn.mock.calls[0]?.[1]).toBe(
        'User does not have access to workspace w9, staying on current workspace',
      );
    }
  });
});
