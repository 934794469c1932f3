/** Query-cache keys of people: their profiles, member searches and contact memberships. */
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
  contactMembership: (userId: string, workspaceId: string | null | undefined) =>
    ['user', 'contact-membership', userId, workspaceId ?? ''] as const,
  /** What a signed-in person without an invitation link is offered (pending invitations). */
  onboarding: () => ['users-onboarding'] as const,
};
