import { isWorkspaceAdminOrAbove } from '../workspace/workspaceRoles';

/** A person's role in one room, as the service spells it. */
export enum ERoomRole {
  Owner = 'OWNER',
  Admin = 'ADMIN',
  Member = 'MEMBER',
  Guest = 'GUEST',
}

type RoleInput = string | null | undefined;

// Older answers spell roles in lower case and some say "ADMINISTRATOR"; every check compares
// upper-cased text, with that alias read as Admin.
function canonical(role: RoleInput): string {
  const text = (role ?? '').toUpperCase();
  return text === 'ADMINISTRATOR' ? ERoomRole.Admin : text;
}

/**
 * The role a text from the service stands for. Anything unknown, an empty text included, counts
 * as the least trusted role, so a surprise from the service never grants a control.
 */
export function normalizeRoomRole(role: RoleInput): ERoomRole {
  const text = canonical(role);
  return (Object.values(ERoomRole) as string[]).includes(text)
    ? (text as ERoomRole)
    : ERoomRole.Guest;
}

function oneOf(...roles: ERoomRole[]) {
  return (role: RoleInput): boolean => (roles as string[]).includes(canonical(role));
}

export const isRoomOwner = oneOf(ERoomRole.Owner);
export const isRoomAdmin = oneOf(ERoomRole.Admin);
export const isRoomMember = oneOf(ERoomRole.Member);
export const isRoomGuest = oneOf(ERoomRole.Guest);
export const isRoomAdminOrAbove = oneOf(ERoomRole.Owner, ERoomRole.Admin);
export const isRoomMemberOrAbove = oneOf(ERoomRole.Owner, ERoomRole.Admin, ERoomRole.Member);

/** Whether a person from outside the workspace may be added to the room as a full member. */
export function canAssignExternalAsMember(roomRole: RoleInput, workspaceRole: RoleInput): boolean {
  return isRoomAdminOrAbove(roomRole) && isWorkspaceAdminOrAbove(workspaceRole);
}
