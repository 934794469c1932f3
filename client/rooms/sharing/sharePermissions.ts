import { isWorkspaceMemberOrAbove } from '../../workspace/workspaceRoles';
import {
  ERoomRole,
  isRoomAdminOrAbove,
  isRoomMemberOrAbove,
  isRoomOwner,
  normalizeRoomRole,
} from '../roomRoles';
import type { RoomMember } from '../roomRecords';

type RoleInput = string | null | undefined;

/** The roles a member can be given in the share dialog; nobody is made owner here. */
export const ASSIGNABLE_ROOM_ROLES = [ERoomRole.Admin, ERoomRole.Member, ERoomRole.Guest] as const;

/** Adding people: a room member or above who is a workspace member or above (guests not). */
export function canAddPeople(roomRole: RoleInput, workspaceRole: RoleInput): boolean {
  return isRoomMemberOrAbove(roomRole) && isWorkspaceMemberOrAbove(workspaceRole);
}

/** An owner re-roles anyone but an owner; an admin re-roles members and guests. */
export function canChangeRole(viewerRole: RoleInput, targetRole: RoleInput): boolean {
  const target = normalizeRoomRole(targetRole);
  if (target === ERoomRole.Owner) return false;
  if (isRoomOwner(viewerRole)) return true;
  return isRoomAdminOrAbove(viewerRole) && target !== ERoomRole.Admin;
}

/** Admins and owners remove admins, members and guests; members remove members and guests. */
export function canRemoveMember(viewerRole: RoleInput, targetRole: RoleInput): boolean {
  const target = normalizeRoomRole(targetRole);
  if (target === ERoomRole.Owner) return false;
  if (isRoomAdminOrAbove(viewerRole)) return true;
  return normalizeRoomRole(viewerRole) === ERoomRole.Member && target !== ERoomRole.Admin;
}

export function canCancelInvitation(
  viewerRole: RoleInput,
  viewerId: string | null | undefined,
  invitedBy: string | null | undefined,
): boolean {
  return isRoomAdminOrAbove(viewerRole) || (!!viewerId && viewerId === invitedBy);
}

/** Every member may leave; an owner only when the service says so (no answer counts as yes). */
export function canLeave(viewerRole: RoleInput, canLeaveAnswer: boolean | undefined): boolean {
  return !isRoomOwner(viewerRole) || canLeaveAnswer !== false;
}

export type RowMenuItem =
  | { kind: 'cancelInvite' }
  | { kind: 'role'; role: ERoomRole }
  | { kind: 'leave' }
  | { kind: 'remove' };

export interface RowMenuInput {
  viewerId: string | null | undefined;
  viewerRole: RoleInput;
  member: Pick<RoomMember, 'id' | 'role' | 'isInvitePending' | 'invitedBy'>;
  /** The can-leave answer, asked only for the signed-in owner's own row. */
  canLeaveAnswer?: boolean;
}

/** What a row of "People with access" offers the signed-in user; empty means no menu. */
export function rowMenuItems({
  viewerId,
  viewerRole,
  member,
  canLeaveAnswer,
}: RowMenuInput): RowMenuItem[] {
  if (member.isInvitePending) {
    return canCancelInvitation(viewerRole, viewerId, member.invitedBy)
      ? [{ kind: 'cancelInvite' }]
      : [];
  }
  const self = member.id === viewerId;
  if (self && isRoomOwner(viewerRole)) {
    return canLeave(viewerRole, canLeaveAnswer) ? [{ kind: 'leave' }] : [];
  }
  const items: RowMenuItem[] = [];
  if (!self && canChangeRole(viewerRole, member.role)) {
    for (const role of ASSIGNABLE_ROOM_ROLES) items.push({ kind: 'role', role });
  }
  if (self) items.push({ kind: 'leave' });
  else if (canRemoveMember(viewerRole, member.role)) items.push({ kind: 'remove' });
  return items;
}
