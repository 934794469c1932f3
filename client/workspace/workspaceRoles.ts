/** A person's role in a workspace, as the service spells it. */
export enum EWorkspaceRole {
  Owner = 'OWNER',
  Admin = 'ADMIN',
  Member = 'MEMBER',
  Guest = 'GUEST',
  ExternalMember = 'EXTERNAL_MEMBER',
  ExternalGuest = 'EXTERNAL_GUEST',
}

type RoleInput = string | null | undefined;

// Older answers and hand-written links use lower case; every check compares upper-cased text.
function normalized(role: RoleInput): string {
  return (role ?? '').toUpperCase();
}

function oneOf(...roles: EWorkspaceRole[]) {
  return (role: RoleInput): boolean => (roles as string[]).includes(normalized(role));
}

export const isWorkspaceOwner = oneOf(EWorkspaceRole.Owner);
export const isWorkspaceAdmin = oneOf(EWorkspaceRole.Admin);
export const isWorkspaceMember = oneOf(EWorkspaceRole.Member);
export const isWorkspaceGuest = oneOf(EWorkspaceRole.Guest);
export const isWorkspaceExternalMember = oneOf(EWorkspaceRole.ExternalMember);
export const isWorkspaceExternalGuest = oneOf(EWorkspaceRole.ExternalGuest);
export const isWorkspaceAdminOrAbove = oneOf(EWorkspaceRole.Owner, EWorkspaceRole.Admin);
export const isWorkspaceFullMember = oneOf(
  EWorkspaceRole.Owner,
  EWorkspaceRole.Admin,
  EWorkspaceRole.Member,
);
export const isWorkspaceMemberOrAbove = oneOf(
  EWorkspaceRole.Owner,
  EWorkspaceRole.Admin,
  EWorkspaceRole.Member,
  EWorkspaceRole.ExternalMember,
);
export const isWorkspaceExternal = oneOf(
  EWorkspaceRole.ExternalMember,
  EWorkspaceRole.ExternalGuest,
);

/** The canonical role for a text, or undefined when it names none. */
export function parseWorkspaceRole(role: RoleInput): EWorkspaceRole | undefined {
  const text = normalized(role);
  return (Object.values(EWorkspaceRole) as string[]).includes(text)
    ? (text as EWorkspaceRole)
    : undefined;
}
