import {
  EWorkspaceRole,
  isWorkspaceAdmin,
  isWorkspaceAdminOrAbove,
  isWorkspaceExternal,
  isWorkspaceOwner,
  parseWorkspaceRole,
} from './workspaceRoles';
import { EWorkspaceVisibility, isInvitedMember, type WorkspaceMember } from './workspaceRecords';

/** The tabs of the People screen (route parameter "filter"). */
export enum EPeopleFilter {
  All = 'all',
  Workspace = 'workspace',
  Personal = 'personal',
}

/** "All members" exists only for the people who administer a team workspace. */
export function peopleTabs(canSeeAll: boolean): EPeopleFilter[] {
  const tabs = [EPeopleFilter.Workspace, EPeopleFilter.Personal];
  return canSeeAll ? [EPeopleFilter.All, ...tabs] : tabs;
}

export function selectPeopleFilter(param: string | null, canSeeAll: boolean): EPeopleFilter {
  if (param === EPeopleFilter.Personal) return EPeopleFilter.Personal;
  if (param === EPeopleFilter.All && canSeeAll) return EPeopleFilter.All;
  return EPeopleFilter.Workspace;
}

/** The chip's text key: "invited" for a pending invitation, else the role's own. */
export function roleChipKey(member: Pick<WorkspaceMember, 'role' | 'status'>): string {
  if (isInvitedMember(member)) return 'invited';
  return parseWorkspaceRole(member.role) ?? EWorkspaceRole.Member;
}

export type MemberMenuItem =
  | { key: 'leave' }
  | { key: 'cannotLeave'; disabled: true }
  | { key: 'manage' }
  | { key: 'cannotManageInvited'; disabled: true }
  | { key: 'block' }
  | { key: 'unblock' }
  | { key: 'remove' }
  | { key: 'deactivate' };

export interface MemberMenuInput {
  member: WorkspaceMember;
  viewerId: string | undefined;
  viewerRole: string | null | undefined;
  /** The members loaded so far (the only-owner rule counts among them). */
  loaded: readonly WorkspaceMember[];
  personalWorkspace: boolean;
}

/** What the row menu offers; an empty list means the row has no menu. */
export function memberMenu({
  member,
  viewerId,
  viewerRole,
  loaded,
  personalWorkspace,
}: MemberMenuInput): MemberMenuItem[] {
  if (member.id === viewerId) {
    const owners = loaded.filter((m) => isWorkspaceOwner(m.role) && !isInvitedMember(m)).length;
    return isWorkspaceOwner(member.role) && owners <= 1
      ? [{ key: 'cannotLeave', disabled: true }]
      : [{ key: 'leave' }];
  }
  if (!canManageMember(viewerRole, member.role)) return [];
  const items: MemberMenuItem[] = [];
  if (!personalWorkspace) {
    items.push(
      isInvitedMember(member) ? { key: 'cannotManageInvited', disabled: true } : { key: 'manage' },
    );
  }
  items.push(member.isBlocked ? { key: 'unblock' } : { key: 'block' });
  items.push(
    personalWorkspace || isWorkspaceExternal(member.role)
      ? { key: 'remove' }
      : { key: 'deactivate' },
  );
  return items;
}

/** Owners manage everyone; admins everyone but owners; nobody else anyone. */
export function canManageMember(
  viewerRole: string | null | undefined,
  memberRole: string | null | undefined,
): boolean {
  if (!isWorkspaceAdminOrAbove(viewerRole)) return false;
  return !(isWorkspaceAdmin(viewerRole) && isWorkspaceOwner(memberRole));
}

/**
 * The roles offered in the membership dialog. For external people the choice is between Member
 * and Guest, standing for their external counterparts.
 */
export function manageRoleChoices(
  viewerRole: string | null | undefined,
  memberRole: string | null | undefined,
): EWorkspaceRole[] {
  if (isWorkspaceExternal(memberRole)) return [EWorkspaceRole.Member, EWorkspaceRole.Guest];
  const choices = [EWorkspaceRole.Admin, EWorkspaceRole.Member, EWorkspaceRole.Guest];
  return isWorkspaceOwner(viewerRole) ? [EWorkspaceRole.Owner, ...choices] : choices;
}

/** The dialog's choice for a member's current role. */
export function roleChoiceOf(memberRole: string | null | undefined): EWorkspaceRole {
  const role = parseWorkspaceRole(memberRole) ?? EWorkspaceRole.Member;
  if (role === EWorkspaceRole.ExternalMember) return EWorkspaceRole.Member;
  if (role === EWorkspaceRole.ExternalGuest) return EWorkspaceRole.Guest;
  return role;
}

/** The role sent to the service for a choice: external people stay external. */
export function roleToSend(choice: EWorkspaceRole, memberRole: string | null | undefined) {
  if (!isWorkspaceExternal(memberRole)) return choice;
  return choice === EWorkspaceRole.Guest
    ? EWorkspaceRole.ExternalGuest
    : EWorkspaceRole.ExternalMember;
}

export function roleRequiresPublic(role: string | null | undefined): boolean {
  return isWorkspaceAdminOrAbove(role);
}

/** The visibility that goes with a role: owners and admins are always public. */
export function visibilityForRole(
  role: string,
  visibility: EWorkspaceVisibility | string | null | undefined,
): EWorkspaceVisibility {
  if (roleRequiresPublic(role)) return EWorkspaceVisibility.Public;
  return visibility === EWorkspaceVisibility.Scoped
    ? EWorkspaceVisibility.Scoped
    : EWorkspaceVisibility.Public;
}

function domainOf(email: string): string {
  const at = email.lastIndexOf('@');
  return at < 0 ? '' : email.slice(at + 1);
}

/** Whether the e-mail belongs to the workspace's own domain (compared trimmed, any case). */
export function isEmailInternal(
  email: string | null | undefined,
  subdomain: string | null | undefined,
): boolean {
  const domain = domainOf((email ?? '').trim())
    .trim()
    .toLowerCase();
  const own = (subdomain ?? '').trim().toLowerCase();
  return domain !== '' && domain === own;
}
