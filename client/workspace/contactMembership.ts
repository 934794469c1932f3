import { useQuery } from '@tanstack/react-query';
import { useActiveWorkspace } from './ActiveWorkspaceContext';
import { UserQueryKeys } from './userQueryKeys';
import { contactMembershipLoader } from './userLoaders';

/** Whether a person is in the active workspace; the lookups of one render share a request. */
export function useContactMembership(userId: string | null | undefined) {
  const { activeWorkspaceId } = useActiveWorkspace();
  return useQuery({
    queryKey: UserQueryKeys.contactMembership(userId ?? '', activeWorkspaceId),
    queryFn: () => contactMembershipLoader.load(userId ?? ''),
    enabled: !!userId && activeWorkspaceId !== null,
  });
}
