/** Query-cache keys of people and workspaces. */
export const UserQueryKeys = {
  base: ['user'] as const,
  userInfo: (id: string) => ['user', 'info', id] as const,
  searchWorkspaceBase: (workspaceId: string | null | undefined) =>
    ['user', 'search', workspaceId ?? ''] as const,
  searchWorkspace: (
    workspaceId: string | null | undefined,
    query: string | null | undefined,
    limit: number | null | undefined,
    showScoped: boolean | null | undefined,
  ) => ['user', 'search', workspaceId ?? '', query || '', limit || 0, showScoped === true] as const,
  myWorkspaces: ['user', 'workspaces'] as const,
  contactMembership: (userId: string, workspaceId: string | null | undefined) =>
    ['user', 'contact-membership', userId, workspaceId ?? ''] as const,
};

/** The workspace list of one signed-in account. */
export const myWorkspacesKey = (accountId: string | null | undefined) =>
  ['my-workspaces', accountId ?? ''] as const;

export const ACTIVE_WORKSPACE_MEMBERS_COUNT_KEY = ['active-workspace-members-count'] as const;

export const workspaceDomainInfoKey = (workspaceId: string) =>
  ['workspace-domain-info', workspaceId] as const;
