import { describe, expect, it, vi } from 'vitest';
import { MentionedPeopleLookup, type MentionLookupDeps } from './mentionedOutsideRoom';

function lookup(overrides: Partial<MentionLookupDeps> = {}) {
  const deps: MentionLookupDeps = {
    agentUserId: 'agent',
    isRoomMember: vi.fn(async (id: string) => id === 'in-room'),
    searchWorkspaceMembers: vi.fn(async (name: string) =>
      name === 'Wes'
        ? [
            { id: 'other-wes', name: 'Wes' },
            { id: 'ws-1', name: 'Wes', email: 'w@x.org' },
          ]
        : [],
    ),
    searchContacts: vi.fn(async () => [
      { linkedUserId: 'linked-1', linkedName: 'Cora Linked', email: 'cora@x.org' },
      { name: 'Pat', email: 'Pat@X.org' },
    ]),
    ...overrides,
  };
  return { deps, engine: new MentionedPeopleLookup(deps) };
}

describe('MentionedPeopleLookup', () => {
  it('offers workspace members, then contacts, and leaves out members, the agent and here/all', async () => {
    const { deps, engine } = lookup();
    const found = await engine.lookUp([
      { name: 'In', id: 'in-room' },
      { name: 'agent', id: 'agent' },
      { name: 'here', id: 'here' },
      { name: 'Wes', id: 'ws-1' },
      { name: 'Cora', id: 'linked-1' },
      { name: 'Pat', id: 'pat@x.org' },
      { name: 'Nobody', id: 'ghost' },
    ]);
    expect(found).toEqual([
      { id: 'ws-1', name: 'Wes', email: 'w@x.org', kind: 'workspace' },
      { id: 'linked-1', name: 'Cora Linked', email: 'cora@x.org', kind: 'contact' },
      { id: 'Pat@X.org', name: 'Pat', email: 'Pat@X.org', kind: 'contact' },
    ]);
    expect(deps.isRoomMember).not.toHaveBeenCalledWith('agent');
    expect(deps.isRoomMember).not.toHaveBeenCalledWith('here');
  });

  it('skips failed searches and does not ask about the same people twice in a row', async () => {
    const { deps, engine } = lookup({
      searchWorkspaceMembers: vi.fn(async () => {
        throw new Error('offline');
      }),
      searchContacts: vi.fn(async () => [{ linkedUserId: 'u9', name: 'Nine' }]),
    });
    const mentions = [{ name: 'Nine', id: 'u9' }];
    expect(await engine.lookUp(mentions)).toEqual([{ id: 'u9', name: 'Nine', kind: 'contact' }]);
    expect(await engine.lookUp(mentions)).toEqual([]);
    expect(deps.searchContacts).toHaveBeenCalledTimes(1);
    expect(await engine.lookUp([...mentions, { name: 'Ann', id: 'in-room' }])).toHaveLength(1);
  });

  it('counts a failed membership check as a member', async () => {
    const { deps, engine } = lookup({
      isRoomMember: vi.fn(async () => {
        throw new Error('offline');
      }),
    });
    expect(await engine.lookUp([{ name: 'Wes', id: 'ws-1' }])).toEqual([]);
    expect(deps.searchWorkspaceMembers).not.toHaveBeenCalled();
  });
});
