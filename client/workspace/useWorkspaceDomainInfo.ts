import { useQuery } from '@tanstack/react-query';
import { workspaceDomainInfoKey } from './userQueryKeys';
import { getWorkspaceDomainInfo } from './workspaceApi';

export function useWorkspaceDomainInfo(workspaceId: string | null, enabled = true) {
  return useQuery({
    queryKey: workspaceDomainInfoKey(workspaceId ?? ''),
    queryFn: ({ signal }) => getWorkspaceDomainInfo(workspaceId ?? '', signal),
    enabled: enabled && !!workspaceId,
  });
}
