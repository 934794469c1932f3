import type { QueryClient } from '@tanstack/react-query';
import { writeProfilesToCache } from '../workspace/profileCache';
import type { RoomMember } from './roomRecords';

/**
 * Copies what member records say about people into the shared profile cache, so names and
 * avatars elsewhere follow without another request. Pending invitations describe an address,
 * not a person's profile, and are left out.
 */
export function copyMembersToProfiles(
  client: QueryClient,
  members: readonly (RoomMember | null | undefined)[],
): void {
  const people = members.filter(
    (member): member is RoomMember => !!member && !!member.id && !member.isInvitePending,
  );
  if (people.length > 0) writeProfilesToCache(client, people);
}
