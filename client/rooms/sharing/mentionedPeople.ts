import { ERoomRole } from '../roomRoles';
import type { BatchAddResult, RoomMemberToAdd } from '../roomsApi';

/** Someone mentioned in a message who is not in the room. */
export interface MentionedPerson {
  id: string;
  name: string;
  email?: string | null;
  /** A workspace member (else a personal contact, invited to the workspace too). */
  isWorkspaceMember: boolean;
}

/**
 * The batch to send: workspace members as members; contacts scoped, with the workspace role the
 * admin chose (and the same room role), or as guests when the user is not a workspace admin.
 * People without an address cannot be added and are left out.
 */
export function mentionedPeopleBatch(
  people: readonly MentionedPerson[],
  isWorkspaceAdmin: boolean,
  inviteRole: ERoomRole.Member | ERoomRole.Guest,
): RoomMemberToAdd[] {
  return people.flatMap((p): RoomMemberToAdd[] => {
    if (!p.email) return [];
    if (p.isWorkspaceMember) return [{ id: p.id, email: p.email, role: ERoomRole.Member }];
    const role = isWorkspaceAdmin ? inviteRole : ERoomRole.Guest;
    return [{ id: p.id, email: p.email, role, visibility: 'scoped', workspaceRole: role }];
  });
}

export type MentionedOutcome =
  | { kind: 'addedAndInvited'; addedCount: number; invitedCount: number }
  | { kind: 'invited'; invitedCount: number }
  | { kind: 'added'; addedCount: number }
  | { kind: 'alreadyMembers'; count: number }
  | { kind: 'errors'; errorCount: number; detail: string };

export function mentionedOutcome(result: BatchAddResult, submitted: number): MentionedOutcome {
  const failures = result.results.filter((r) => !r.success);
  if (result.errorCount > 0 || failures.length > 0) {
    return {
      kind: 'errors',
      errorCount: Math.max(result.errorCount, failures.length),
      detail: failures.map((f) => `${f.email ?? ''}: ${f.error ?? ''}`).join(', '),
    };
  }
  const { addedCount, invitedCount } = result;
  if (addedCount > 0 && invitedCount > 0) return { kind: 'addedAndInvited', addedCount, invitedCount };
  if (invitedCount > 0) return { kind: 'invited', invitedCount };
  if (addedCount > 0) return { kind: 'added', addedCount };
  return { kind: 'alreadyMembers', count: submitted };
}
