import { apiRequest, keysToCamelCase, versionedPath } from '../core/api';
import type {
  AcceptedInvitation,
  ContactMembership,
  MyWorkspaces,
  OnboardingAnswer,
  PendingInvitation,
  UserProfile,
  WorkspaceDomainInfo,
  WorkspaceMemberPage,
} from './workspaceRecords';

// Ids come from the service and from links; encoding them keeps a stray "/" or "?" from
// reaching another path.
const segment = encodeURIComponent;

function workspacePath(workspaceId: string, tail = ''): string {
  return `/api/users/workspaces/${segment(workspaceId)}${tail}`;
}

function memberPath(workspaceId: string, userId: string, tail = ''): string {
  return workspacePath(workspaceId, `/members/${segment(userId)}${tail}`);
}

export function getMyWorkspaces(signal?: AbortSignal): Promise<MyWorkspaces> {
  return apiRequest<MyWorkspaces>(versionedPath('/api/users/me/workspaces'), { signal });
}

export async function setActiveWorkspace(workspaceId: string): Promise<void> {
  await apiRequest(versionedPath('/api/users/active_workspace'), {
    method: 'POST',
    body: { workspace_id: workspaceId },
  });
}

export function getActiveWorkspaceMembersCount(signal?: AbortSignal): Promise<number> {
  return apiRequest<{ count: number }, number>(
    versionedPath('/api/users/active_workspace/members/count'),
    { signal },
    (body) => body.count,
  );
}

export interface MemberSearch {
  q?: string;
  limit?: number;
  offset?: number;
  showScoped?: boolean;
}

/** The query text of a member search: keys in a fixed order, each only when set. */
export function memberSearchQuery({ q, limit, offset, showScoped }: MemberSearch): string {
  const pairs: string[] = [];
  if (q) pairs.push(`q=${encodeURIComponent(q)}`);
  if (typeof limit === 'number' && Number.isFinite(limit)) pairs.push(`limit=${limit}`);
  if (typeof offset === 'number' && Number.isFinite(offset)) pairs.push(`offset=${offset}`);
  if (showScoped !== undefined) pairs.push(`show_scoped=${showScoped ? 'true' : 'false'}`);
  return pairs.length ? `?${pairs.join('&')}` : '';
}

export function searchActiveWorkspaceMembers(
  search: MemberSearch,
  signal?: AbortSignal,
): Promise<WorkspaceMemberPage> {
  return apiRequest<WorkspaceMemberPage>(
    versionedPath('/api/users/active_workspace/members') + memberSearchQuery(search),
    { signal },
  );
}

/** Membership of each id in the active workspace; an empty list needs no request. */
export async function checkActiveWorkspaceMembersBatch(
  userIds: readonly string[],
): Promise<Record<string, ContactMembership>> {
  if (userIds.length === 0) return {};
  const body = await apiRequest<{ ids?: Record<string, unknown> }>(
    versionedPath('/api/users/active_workspace/members/check'),
    { method: 'POST', body: { user_ids: userIds }, opaqueResponseKeys: ['ids'] },
  );
  return mapValues(body.ids, (value) => keysToCamelCase(value) as ContactMembership);
}

/** Profiles by id; ids the service does not answer are absent from the map. */
export async function getUsersInfoBatch(
  ids: readonly string[],
): Promise<Record<string, UserProfile>> {
  const body = await apiRequest<{ users?: Record<string, unknown> }>(
    versionedPath('/api/users/info/batch'),
    { method: 'POST', body: { ids }, opaqueResponseKeys: ['users'] },
  );
  return mapValues(body.users, (value) => keysToCamelCase(value) as UserProfile);
}

export async function deactivateWorkspaceMember(workspaceId: string, userId: string) {
  await apiRequest(versionedPath(memberPath(workspaceId, userId)), { method: 'DELETE' });
}

export async function updateWorkspaceMembership(
  workspaceId: string,
  userId: string,
  settings: { role: string; visibility: string },
) {
  await apiRequest(versionedPath(memberPath(workspaceId, userId, '/settings')), {
    method: 'PATCH',
    body: { role: settings.role, visibility: settings.visibility },
  });
}

export async function updateWorkspaceMemberRole(workspaceId: string, userId: string, role: string) {
  await apiRequest(versionedPath(memberPath(workspaceId, userId, '/role')), {
    method: 'PATCH',
    body: { role },
  });
}

export async function inviteWorkspaceMember(workspaceId: string, email: string, role: string) {
  await apiRequest(versionedPath(workspacePath(workspaceId, '/invitations')), {
    method: 'POST',
    body: { email, role },
  });
}

export async function batchInviteWorkspaceMembers(workspaceId: string, body: object) {
  await apiRequest(versionedPath(workspacePath(workspaceId, '/invitations/batch')), {
    method: 'POST',
    body,
  });
}

export function updateMyActiveWorkspaceRole(role: string): Promise<string> {
  return apiRequest<{ role: string }, string>(
    versionedPath('/api/users/active_workspace/members/me/role'),
    { method: 'POST', body: { role } },
    (body) => body.role,
  );
}

export async function leaveWorkspace(workspaceId: string) {
  await apiRequest(versionedPath(workspacePath(workspaceId, '/leave')), { method: 'POST' });
}

export interface AutoAdmissionSettings {
  subdomain: string | null;
  wsSettings: { autoAdmission: { enabled: boolean; domain: string | null } };
}

export type WorkspaceUpdate = { name: string } | AutoAdmissionSettings;

export async function updateWorkspace(workspaceId: string, update: WorkspaceUpdate) {
  await apiRequest(versionedPath(workspacePath(workspaceId)), { method: 'PATCH', body: update });
}

export function getWorkspaceDomainInfo(
  workspaceId: string,
  signal?: AbortSignal,
): Promise<WorkspaceDomainInfo> {
  return apiRequest<WorkspaceDomainInfo>(
    versionedPath(workspacePath(workspaceId, '/domain-info')),
    { signal },
  );
}

export function acceptInvitation(token: string): Promise<AcceptedInvitation> {
  return apiRequest<AcceptedInvitation>(
    versionedPath(`/api/users/invitations/${encodeURIComponent(token)}/accept`),
    { method: 'POST' },
  );
}

// The block requests are answered at the unversioned path.
export async function blockUser(workspaceId: string, userId: string) {
  await apiRequest(memberPath(workspaceId, userId, '/block'), { method: 'POST' });
}

export async function unblockUser(workspaceId: string, userId: string) {
  await apiRequest(memberPath(workspaceId, userId, '/unblock'), { method: 'POST' });
}

export async function postUsersOnboarding(): Promise<OnboardingAnswer> {
  const body = await apiRequest<{
    action?: string;
    invitations?: PendingInvitation[];
    workspaceId?: string | null;
  }>(versionedPath('/api/users/onboarding'), { method: 'POST' });
  if (body.action === 'pending_invitations') {
    return { action: 'pending_invitations', invitations: body.invitations ?? [] };
  }
  return { action: 'create_personal', workspaceId: body.workspaceId };
}

function mapValues<T>(
  map: Record<string, unknown> | undefined,
  convert: (value: unknown) => T,
): Record<string, T> {
  const out: Record<string, T> = {};
  if (map === null || typeof map !== 'object') return out;
  for (const [key, value] of Object.entries(map)) out[key] = convert(value);
  return out;
}
