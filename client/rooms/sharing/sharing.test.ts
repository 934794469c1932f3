import { describe, expect, it, vi } from 'vitest';
import { ERoomRole } from '../roomRoles';
import type { BatchAddResult, RoomMemberToAdd } from '../roomsApi';
import {
  addNewPerson,
  addWorkspaceMember,
  changeRole,
  effectiveRole,
  hasChanges,
  NO_CHANGES,
  resolveTypedAddress,
  saveShareChanges,
} from './shareChanges';
import { mentionedOutcome, mentionedPeopleBatch, type MentionedPerson } from './mentionedPeople';
import { canAddPeople, rowMenuItems, type RowMenuItem } from './sharePermissions';

const ME = 'me';
const { Owner, Admin, Member, Guest } = ERoomRole;

// The same table the stand-in enforces: viewer role × target → what the row menu offers.
// r = role choices (Admin, Member, Guest), x = remove access, l = leave, c = cancel invite.
const MATRIX: [ERoomRole, ERoomRole | 'pending' | 'pendingMine' | 'self', string][] = [
  [Owner, Owner, ''],
  [Owner, Admin, 'rx'],
  [Owner, Member, 'rx'],
  [Owner, Guest, 'rx'],
  [Owner, 'pending', 'c'],
  [Owner, 'self', 'l'],
  [Admin, Owner, ''],
  [Admin, Admin, 'x'],
  [Admin, Member, 'rx'],
  [Admin, Guest, 'rx'],
  [Admin, 'pending', 'c'],
  [Admin, 'self', 'l'],
  [Member, Owner, ''],
  [Member, Admin, ''],
  [Member, Member, 'x'],
  [Member, Guest, 'x'],
  [Member, 'pending', ''],
  [Member, 'pendingMine', 'c'],
  [Member, 'self', 'l'],
  [Guest, Member, ''],
  [Guest, Guest, ''],
  [Guest, 'pendingMine', 'c'],
  [Guest, 'self', 'l'],
];

const code = (items: RowMenuItem[]) =>
  [
    items.some((i) => i.kind === 'role') ? 'r' : '',
    items.some((i) => i.kind === 'remove') ? 'x' : '',
    items.some((i) => i.kind === 'leave') ? 'l' : '',
    items.some((i) => i.kind === 'cancelInvite') ? 'c' : '',
  ].join('');

describe('share permissions', () => {
  it.each(MATRIX)('%s looking at %s is offered "%s"', (viewer, target, offered) => {
    const pending = target === 'pending' || target === 'pendingMine';
    const member = {
      id: target === 'self' ? ME : 'them',
      role: pending ? Guest : target === 'self' ? viewer : target,
      isInvitePending: pending,
      invitedBy: target === 'pendingMine' ? ME : 'someone',
    };
    expect(code(rowMenuItems({ viewerId: ME, viewerRole: viewer, member }))).toBe(offered);
  });

  it('the only owner who may not leave gets no menu on their own row', () => {
    const member = { id: ME, role: Owner, isInvitePending: false };
    expect(rowMenuItems({ viewerId: ME, viewerRole: Owner, member, canLeaveAnswer: false })).toEqual([]);
    expect(code(rowMenuItems({ viewerId: ME, viewerRole: Owner, member, canLeaveAnswer: undefined }))).toBe('l');
  });

  it.each([
    [Member, 'MEMBER', true],
    [Member, 'EXTERNAL_MEMBER', true],
    [Owner, 'GUEST', false],
    [Guest, 'ADMIN', false],
  ])('room %s with workspace role %s may add people: %s', (room, workspace, allowed) => {
    expect(canAddPeople(room, workspace)).toBe(allowed);
  });
});

describe('share changes', () => {
  const roomMembers = [{ id: 'u1', name: 'Ann', email: 'Ann@Acme.test', role: Member }];

  it('an address of a member in another letter case only clears the field', () => {
    expect(resolveTypedAddress('ann@acme.TEST', [], NO_CHANGES, roomMembers)).toEqual({ kind: 'clear' });
    expect(resolveTypedAddress('not an address', [], NO_CHANGES, roomMembers)).toEqual({ kind: 'ignore' });
    const bob = { id: 'u2', name: 'Bob', email: 'bob@acme.test' };
    expect(resolveTypedAddress('Bob@acme.test', [bob], NO_CHANGES, roomMembers)).toEqual({
      kind: 'member',
      member: bob,
    });
    const withBob = addWorkspaceMember(NO_CHANGES, bob);
    expect(resolveTypedAddress('bob@acme.test', [bob], withBob, roomMembers)).toEqual({ kind: 'clear' });
    expect(resolveTypedAddress('new@else.test', [], withBob, roomMembers)).toEqual({
      kind: 'new',
      email: 'new@else.test',
    });
  });

  it('changing a role back withdraws the change and leaves nothing to save', () => {
    const changed = changeRole(NO_CHANGES, roomMembers[0]!, Guest);
    expect(effectiveRole(roomMembers[0]!, changed)).toBe(Guest);
    expect(changeRole(changed, roomMembers[0]!, Admin).roleChanges).toHaveLength(1);
    const back = changeRole(changed, roomMembers[0]!, Member);
    expect(hasChanges(back)).toBe(false);
    expect(effectiveRole(roomMembers[0]!, back)).toBe(Member);
  });

  const threeNewPeople = ['a@x.test', 'b@x.test', 'c@x.test'].reduce(addNewPerson, NO_CHANGES);

  it('keeps only what failed pending and counts only what was done', async () => {
    const changes = changeRole(
      changeRole(threeNewPeople, { id: 'u1', name: 'Ann', role: Member }, Admin),
      { id: 'u2', name: 'Bob', role: Guest },
      Member,
    );
    const updateMemberRole = vi.fn((id: string) =>
      id === 'u2' ? Promise.reject(new Error('nope')) : Promise.resolve(),
    );
    const batchAddRoomMembers = vi.fn(
      (_members: RoomMemberToAdd[]): Promise<BatchAddResult> =>
        Promise.resolve({
          addedCount: 0,
          invitedCount: 2,
          errorCount: 1,
          results: [
            { email: 'a@x.test', success: true },
            { email: 'B@x.test', success: false, error: 'Blocked domain' },
            { email: 'c@x.test', success: true },
          ],
        }),
    );

    const outcome = await saveShareChanges(changes, { updateMemberRole, batchAddRoomMembers });

    expect(batchAddRoomMembers.mock.calls[0]![0]).toEqual([
      { id: 'pending:a@x.test', email: 'a@x.test', role: Member, workspaceRole: 'MEMBER' },
      { id: 'pending:b@x.test', email: 'b@x.test', role: Member, workspaceRole: 'MEMBER' },
      { id: 'pending:c@x.test', email: 'c@x.test', role: Member, workspaceRole: 'MEMBER' },
    ]);
    expect(outcome.remaining.members.map((m) => m.email)).toEqual(['b@x.test']);
    expect(outcome.remaining.roleChanges.map((c) => c.memberId)).toEqual(['u2']);
    expect(outcome.notices).toEqual([
      { kind: 'roleChangesFailed' },
      { kind: 'addFailed', count: 1, detail: 'B@x.test: Blocked domain' },
      { kind: 'saved', count: 3 },
    ]);

    // Saving again sends only the failures.
    batchAddRoomMembers.mockClear();
    updateMemberRole.mockClear();
    await saveShareChanges(outcome.remaining, { updateMemberRole, batchAddRoomMembers });
    expect(updateMemberRole.mock.calls.map((c) => c[0])).toEqual(['u2']);
    expect(batchAddRoomMembers.mock.calls[0]![0].map((m: RoomMemberToAdd) => m.email)).toEqual(['b@x.test']);
  });

  it('a batch refused as a whole keeps everyone pending and reports no saved change', async () => {
    const outcome = await saveShareChanges(threeNewPeople, {
      updateMemberRole: () => Promise.resolve(),
      batchAddRoomMembers: () => Promise.reject(new Error('Service unavailable')),
    });
    expect(outcome.remaining.members).toHaveLength(3);
    expect(outcome.notices).toEqual([{ kind: 'addFailed', count: 3, detail: 'Service unavailable' }]);
  });
});

describe('adding mentioned people', () => {
  const people: MentionedPerson[] = [
    { id: 'u1', name: 'Ann', email: 'ann@acme.test', isWorkspaceMember: true },
    { id: 'pending:c@x.test', name: 'c@x.test', email: 'c@x.test', isWorkspaceMember: false },
    { id: 'u9', name: 'No Mail', email: null, isWorkspaceMember: true },
  ];

  it.each<[boolean, ERoomRole.Member | ERoomRole.Guest, ERoomRole]>([
    [true, Member, Member],
    [true, Guest, Guest],
    [false, Member, Guest],
  ])('admin %s choosing %s invites contacts as %s', (admin, chosen, expected) => {
    expect(mentionedPeopleBatch(people, admin, chosen)).toEqual([
      { id: 'u1', email: 'ann@acme.test', role: Member },
      { id: 'pending:c@x.test', email: 'c@x.test', role: expected, visibility: 'scoped', workspaceRole: expected },
    ]);
  });

  it.each([
    [{ addedCount: 1, invitedCount: 2, errorCount: 0, results: [] }, 'addedAndInvited'],
    [{ addedCount: 0, invitedCount: 2, errorCount: 0, results: [] }, 'invited'],
    [{ addedCount: 3, invitedCount: 0, errorCount: 0, results: [] }, 'added'],
    [{ addedCount: 0, invitedCount: 0, errorCount: 0, results: [] }, 'alreadyMembers'],
    [{ addedCount: 1, invitedCount: 0, errorCount: 1, results: [{ email: 'c@x.test', success: false, error: 'No' }] }, 'errors'],
  ])('%o reads as %s', (result, kind) => {
    expect(mentionedOutcome(result, 2).kind).toBe(kind);
  });
});
