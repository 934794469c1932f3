/** Query-cache keys of workspaces: the list of one account and what belongs to one workspace. */
export const WorkspaceQueryKeys = {
  /** The workspace list of one signed-in account. */
  list: (accountId: string | null | undefined) => ['my-workspaces', accountId ?? ''] as const,
  /** The member count of the active workspace. */
  activeMembersCount: () => ['active-workspace-members-count'] as const,
  domainInfo: (workspaceId: string) => ['workspace-domain-info', workspaceId] as const,
};
