// What other features use of workspaces and people.
export { activeWorkspaceIdSource, type ActiveWorkspaceIdSource } from './activeWorkspaceIdSource';
export { useActiveWorkspace, type ActiveWorkspaceState } from './ActiveWorkspaceContext';
export { BlockedNotice } from './BlockedNotice';
export { useContactMembership } from './contactMembership';
export { useUserInfo, useUsersInfo, writeProfilesToCache } from './profileCache';
export { UserQueryKeys } from './userQueryKeys';
export { WorkspaceQueryKeys } from './workspaceQueryKeys';
export { contactMembershipLoader, userInfoLoader } from './userLoaders';
export * from './workspaceApi';
export * from './workspaceRecords';
export * from './workspaceRoles';
export { WorkspaceProvider } from './WorkspaceProvider';
