import { useQuery } from '@tanstack/react-query';
import { WorkspaceQueryKeys } from './workspaceQueryKeys';
import { getWorkspaceDomainInfo } from './workspaceApi';

export function useWorkspaceDomainInfo(workspaceId: string | null, enabled = true) {
  return useQuery({
    queryKey: WorkspaceQueryKeys.domainInfo(workspaceId ?? ''),
    queryFn: ({ signal }) => getWorkspaceDomainInfo(workspaceId ?? '', signal),
    enabled: enabled && !!workspaceId,
  });
}
