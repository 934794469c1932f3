import { isValidEmailAddress, PENDING_ID_PREFIX } from '../dms/recipients';
import { ERoomRole, normalizeRoomRole } from '../roomRoles';
import type { RoomMember } from '../roomRecords';
import type { BatchAddResult, RoomMemberToAdd } from '../roomsApi';

/** Someone about to be added in the share dialog. */
export interface PendingMember {
  /** A workspace member's user id, or "pending:" and the lower-cased address of someone new. */
  id: string;
  email: string;
  name: string;
  role: ERoomRole.Member | ERoomRole.Guest;
  isNewToWorkspace: boolean;
}

export interface PendingRoleChange {
  memberId: string;
  memberName: string;
  originalRole: ERoomRole;
  newRole: ERoomRole;
}

export interface ShareChanges {
  members: readonly PendingMember[];
  roleChanges: readonly PendingRoleChange[];
}

export const NO_CHANGES: ShareChanges = { members: [], roleChanges: [] };

export function hasChanges(changes: ShareChanges): boolean {
  return changes.members.length > 0 || changes.roleChanges.length > 0;
}

const sameAddress = (a: string | null | undefined, b: string | null | undefined) =>
  !!a && !!b && a.toLowerCase() === b.toLowerCase();

export interface Candidate {
  id: string;
  name: string;
  email: string;
}

/** Whether the person is already pending or already in the room (addresses in any case). */
export function isTaken(
  candidate: Pick<Candidate, 'id' | 'email'>,
  changes: ShareChanges,
  roomMembers: readonly Pick<RoomMember, 'id' | 'email'>[],
): boolean {
  const clash = (p: { id: string; email: string }) =>
    p.id === candidate.id || sameAddress(p.email, candidate.email);
  return changes.members.some(clash) || roomMembers.some(clash);
}

export function addWorkspaceMember(changes: ShareChanges, member: Candidate): ShareChanges {
  return {
    ...changes,
    members: [
      ...changes.members,
      { ...member, role: ERoomRole.Member, isNewToWorkspace: false },
    ],
  };
}

export function addNewPerson(changes: ShareChanges, email: string): ShareChanges {
  const address = email.trim();
  return {
    ...changes,
    members: [
      ...changes.members,
      {
        id: `${PENDING_ID_PREFIX}${address.toLowerCase()}`,
        email: address,
        name: address,
        role: ERoomRole.Member,
        isNewToWorkspace: true,
      },
    ],
  };
}

export type TypedAddressOutcome =
  | { kind: 'ignore' }
  | { kind: 'clear' }
  | { kind: 'member'; member: Candidate }
  | { kind: 'new'; email: string };

/**
 * Enter or space in the add field: an invalid text is ignored; someone already pending or in
 * the room only clears the field; a search result with that address is added as that member;
 * anyone else is a new person.
 */
export function resolveTypedAddress(
  text: string,
  results: readonly Candidate[],
  changes: ShareChanges,
  roomMembers: readonly Pick<RoomMember, 'id' | 'email'>[],
): TypedAddressOutcome {
  const email = text.trim();
  if (!isValidEmailAddress(email)) return { kind: 'ignore' };
  const match = results.find((r) => sameAddress(r.email, email));
  const candidate = match ?? { id: `${PENDING_ID_PREFIX}${email.toLowerCase()}`, email };
  if (isTaken(candidate, changes, roomMembers)) return { kind: 'clear' };
  return match ? { kind: 'member', member: match } : { kind: 'new', email };
}

export function setPendingMemberRole(
  changes: ShareChanges,
  id: string,
  role: PendingMember['role'],
): ShareChanges {
  return { ...changes, members: changes.members.map((m) => (m.id === id ? { ...m, role } : m)) };
}

export function dropPendingMember(changes: ShareChanges, id: string): ShareChanges {
  return { ...changes, members: changes.members.filter((m) => m.id !== id) };
}

/** At most one change per member; choosing the role it had withdraws the change. */
export function changeRole(
  changes: ShareChanges,
  member: Pick<RoomMember, 'id' | 'name' | 'role'>,
  newRole: ERoomRole,
): ShareChanges {
  const originalRole = normalizeRoomRole(member.role);
  const others = changes.roleChanges.filter((c) => c.memberId !== member.id);
  if (newRole === originalRole) return { ...changes, roleChanges: others };
  return {
    ...changes,
    roleChanges: [...others, { memberId: member.id, memberName: member.name, originalRole, newRole }],
  };
}

export function dropRoleChange(changes: ShareChanges, memberId: string): ShareChanges {
  return { ...changes, roleChanges: changes.roleChanges.filter((c) => c.memberId !== memberId) };
}

/** The role a row shows: a pending change wins. */
export function effectiveRole(
  member: Pick<RoomMember, 'id' | 'role'>,
  changes: ShareChanges,
): ERoomRole {
  return (
    changes.roleChanges.find((c) => c.memberId === member.id)?.newRole ??
    normalizeRoomRole(member.role)
  );
}

export function toMembersToAdd(members: readonly PendingMember[]): RoomMemberToAdd[] {
  return members.map((m) => ({
    id: m.id,
    email: m.email,
    role: m.role,
    ...(m.isNewToWorkspace ? { workspaceRole: 'MEMBER' } : {}),
  }));
}

export type SaveNotice =
  | { kind: 'roleChangesFailed' }
  | { kind: 'addFailed'; count: number; detail: string }
  | { kind: 'saved'; count: number };

export interface SaveOutcome {
  /** What is still pending: only the changes that failed. */
  remaining: ShareChanges;
  /** In the order they are shown. */
  notices: SaveNotice[];
}

export interface SaveApi {
  updateMemberRole(memberId: string, role: ERoomRole): Promise<void>;
  batchAddRoomMembers(members: RoomMemberToAdd[]): Promise<BatchAddResult>;
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : '';
}

/**
 * Sends every role change and one batch add at once. What succeeded is cleared; only the failures
 * stay pending, so saving again retries exactly those and never adds anyone twice. The saved
 * count names only what was done.
 */
export async function saveShareChanges(changes: ShareChanges, api: SaveApi): Promise<SaveOutcome> {
  const roleResults = await Promise.allSettled(
    changes.roleChanges.map((c) => api.updateMemberRole(c.memberId, c.newRole)),
  );
  const failedRoleChanges = changes.roleChanges.filter(
    (_, i) => roleResults[i]!.status === 'rejected',
  );
  const notices: SaveNotice[] = [];
  if (failedRoleChanges.length > 0) notices.push({ kind: 'roleChangesFailed' });
  let saved = changes.roleChanges.length - failedRoleChanges.length;

  let failedMembers: readonly PendingMember[] = [];
  if (changes.members.length > 0) {
    try {
      const result = await api.batchAddRoomMembers(toMembersToAdd(changes.members));
      const failures = (result.results ?? []).filter((r) => !r.success);
      if (result.errorCount > 0 || failures.length > 0) {
        failedMembers = changes.members.filter((m) =>
          failures.some((f) => sameAddress(f.email, m.email)),
        );
        notices.push({
          kind: 'addFailed',
          count: Math.max(result.errorCount, failures.length),
          detail: failures.map((f) => `${f.email ?? ''}: ${f.error ?? ''}`).join(', '),
        });
      }
      saved += result.addedCount + result.invitedCount;
    } catch (error) {
      failedMembers = changes.members;
      notices.push({ kind: 'addFailed', count: changes.members.length, detail: errorText(error) });
    }
  }
  if (saved > 0) notices.push({ kind: 'saved', count: saved });
  return { remaining: { members: failedMembers, roleChanges: failedRoleChanges }, notices };
}
