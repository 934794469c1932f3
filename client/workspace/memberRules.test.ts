import { describe, expect, it } from 'vitest';
import {
  EPeopleFilter,
  isEmailInternal,
  manageRoleChoices,
  memberMenu,
  peopleTabs,
  roleChipKey,
  roleToSend,
  selectPeopleFilter,
  visibilityForRole,
} from './memberRules';
import type { WorkspaceMember } from './workspaceRecords';
import { EWorkspaceRole } from './workspaceRoles';

const person = (
  id: string,
  role: string,
  extra: Partial<WorkspaceMember> = {},
): WorkspaceMember => ({
  id,
  name: id,
  email: `${id}@acme.test`,
  role,
  ...extra,
});

const keys = (items: { key: string }[]) => items.map((item) => item.key);

describe('member row menus', () => {
  const owner = person('olive', 'OWNER');
  const admin = person('adam', 'ADMIN');
  const member = person('mia', 'member');
  const external = person('ext', 'EXTERNAL_GUEST', { isBlocked: true });
  const invited = person('ivy', 'MEMBER', { status: 'invited' });
  const loaded = [owner, admin, member, external, invited];
  const menu = (viewer: WorkspaceMember, target: WorkspaceMember, extra = {}) =>
    keys(
      memberMenu({
        member: target,
        viewerId: viewer.id,
        viewerRole: viewer.role,
        loaded,
        personalWorkspace: false,
        ...extra,
      }),
    );

  it.each([
    ['the only owner cannot leave', owner, owner, {}, ['cannotLeave']],
    [
      'with two owners loaded, an owner may leave',
      owner,
      owner,
      { loaded: [...loaded, person('otto', 'OWNER')] },
      ['leave'],
    ],
    ['a member may leave', member, member, {}, ['leave']],
    ['an admin gets no menu on an owner', admin, owner, {}, []],
    ['a member gets no menu on others', member, admin, {}, []],
    ['an owner manages an admin', owner, admin, {}, ['manage', 'block', 'deactivate']],
    [
      'external people are removed and unblocked',
      admin,
      external,
      {},
      ['manage', 'unblock', 'remove'],
    ],
    [
      'invited people cannot be managed',
      admin,
      invited,
      {},
      ['cannotManageInvited', 'block', 'deactivate'],
    ],
    [
      'a personal workspace has no membership',
      owner,
      member,
      { personalWorkspace: true },
      ['block', 'remove'],
    ],
  ])('%s', (_, viewer, target, extra, expected) => {
    expect(menu(viewer, target, extra)).toEqual(expected);
  });
});

describe('the membership dialog', () => {
  it.each([
    ['owner', 'ADMIN', ['OWNER', 'ADMIN', 'MEMBER', 'GUEST']],
    ['ADMIN', 'ADMIN', ['ADMIN', 'MEMBER', 'GUEST']],
    ['OWNER', 'EXTERNAL_MEMBER', ['MEMBER', 'GUEST']],
  ])('a %s managing a %s is offered %j', (viewer, target, expected) => {
    expect(manageRoleChoices(viewer, target)).toEqual(expected);
  });

  it('keeps external people external and owners and admins public', () => {
    expect(roleToSend(EWorkspaceRole.Guest, 'EXTERNAL_MEMBER')).toBe('EXTERNAL_GUEST');
    expect(roleToSend(EWorkspaceRole.Member, 'EXTERNAL_GUEST')).toBe('EXTERNAL_MEMBER');
    expect(roleToSend(EWorkspaceRole.Guest, 'MEMBER')).toBe('GUEST');
    expect(visibilityForRole('ADMIN', 'scoped')).toBe('public');
    expect(visibilityForRole('GUEST', 'scoped')).toBe('scoped');
  });

  it.each([
    ['Ann@ACME.test ', ' acme.TEST', true],
    ['ann@acme.test', 'other.test', false],
    ['ann@acme.test', '', false],
    ['no-at-sign', '', false],
  ])('%s inside %s: %s', (email, subdomain, expected) => {
    expect(isEmailInternal(email, subdomain)).toBe(expected);
  });
});

describe('people tabs', () => {
  it.each([
    ['all', true, EPeopleFilter.All],
    ['all', false, EPeopleFilter.Workspace],
    ['personal', false, EPeopleFilter.Personal],
    ['junk', true, EPeopleFilter.Workspace],
    [null, true, EPeopleFilter.Workspace],
  ])('filter %s (admin of a team: %s) selects %s', (param, canSeeAll, expected) => {
    expect(selectPeopleFilter(param, canSeeAll)).toBe(expected);
  });

  it('puts All first, only for those who may see it, and marks invitations', () => {
    expect(peopleTabs(true)).toEqual(['all', 'workspace', 'personal']);
    expect(peopleTabs(false)).toEqual(['workspace', 'personal']);
    expect(roleChipKey({ role: 'owner', status: 'INVITED' })).toBe('invited');
    expect(roleChipKey({ role: 'external_guest', status: 'ACTIVE' })).toBe('EXTERNAL_GUEST');
  });
});
