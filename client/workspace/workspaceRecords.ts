import type { EWorkspaceRole } from './workspaceRoles';

export enum EWorkspaceType {
  Team = 'TEAM',
  Personal = 'PERSONAL',
}

/** Who can find a member: everyone in the workspace, or only people sharing a thread or DM. */
export enum EWorkspaceVisibility {
  Public = 'public',
  Scoped = 'scoped',
}

/** Whether a contact is in the active workspace. */
export enum EContactInviteStatus {
  Member = 'member',
  Invited = 'invited',
  NotInvited = 'not_invited',
}

/** Status text of a member whose invitation is not accepted yet (compared ignoring case). */
export const INVITED_MEMBER_STATUS = 'INVITED';

/** An entry of the signed-in user's workspace list. */
export interface Workspace {
  id: string;
  name: string;
  type: EWorkspaceType | string;
  /** The signed-in user's role there. */
  role: EWorkspaceRole | string;
  /** The signed-in user may not post there. */
  isBlocked?: boolean;
  [field: string]: unknown;
}

export interface MyWorkspaces {
  activeWorkspaceId?: string | null;
  workspaces: Workspace[];
}

export interface WorkspaceMember {
  id: string;
  name: string;
  email: string;
  handle?: string | null;
  picture?: string | null;
  locationStr?: string | null;
  role: EWorkspaceRole | string;
  status?: string | null;
  visibility?: EWorkspaceVisibility | string | null;
  isBlocked?: boolean;
}

export interface WorkspaceMemberPage {
  members: WorkspaceMember[];
  nextOffset?: number | null;
}

/** A person as the shared profile cache holds them. */
export interface UserProfile {
  id: string;
  name?: string | null;
  email?: string | null;
  picture?: string | null;
  locationStr?: string | null;
  [field: string]: unknown;
}

export interface ContactMembership {
  isMember: boolean;
  role: string;
}

export interface WorkspaceDomainInfo {
  currentSubdomain: string;
  inferredDomain: string;
  autoAdmissionEnabled: boolean;
}

export interface AcceptedInvitation {
  success?: boolean;
  workspaceId?: string | null;
  channelId?: string | null;
  alreadyAccepted?: boolean;
}

export interface PendingInvitation {
  id: string;
  workspaceId: string;
  email: string;
  role: string;
  expiresAt: string;
}

export type OnboardingAnswer =
  | { action: 'pending_invitations'; invitations: PendingInvitation[] }
  | { action: 'create_personal'; workspaceId?: string | null };

export function isInvitedMember(member: Pick<WorkspaceMember, 'status'>): boolean {
  return (member.status ?? '').toUpperCase() === INVITED_MEMBER_STATUS;
}

export function isPersonalWorkspace(
  workspace: Pick<Workspace, 'type'> | null | undefined,
): boolean {
  return (workspace?.type ?? '').toUpperCase() === EWorkspaceType.Personal;
}
