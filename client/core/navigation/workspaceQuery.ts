import { WORKSPACE_ID_QUERY_KEY } from './routes';

export interface WorkspaceQueryInput {
  /** The route's query text ("?a=1&workspaceId=w"). */
  search: string;
  activeWorkspaceId: string | null | undefined;
  /** The user's workspaces; undefined while the list is loading or being refreshed. */
  workspaces: readonly { id: string }[] | undefined;
  /** Switches the active workspace without navigating. */
  switchWorkspace: (workspaceId: string) => void;
}

/**
 * Applies a "workspaceId" in the route: switches to that workspace when the user is a member,
 * logs and stays otherwise. Returns the query text without the key when the route must be
 * replaced (also when the key names the active workspace), or undefined when there is nothing to
 * do yet (no key, or the list is loading or being refreshed).
 */
export function applyWorkspaceIdQuery({
  search,
  activeWorkspaceId,
  workspaces,
  switchWorkspace,
}: WorkspaceQueryInput): string | undefined {
  const params = new URLSearchParams(search);
  const wanted = params.get(WORKSPACE_ID_QUERY_KEY);
  // A list restored from the cache may name an active workspace the service has since changed:
  // decide only on a list the service has just given.
  if (wanted === null || workspaces === undefined) return undefined;
  // Already there: nothing to switch, but the key has done its work and leaves the address.
  if (wanted === activeWorkspaceId) return withoutKey(search, WORKSPACE_ID_QUERY_KEY);
  if (workspaces.some((workspace) => workspace.id === wanted)) {
    switchWorkspace(wanted);
  } else {
    console.warn(
      '[Navigation]',
      `User does not have access to workspace ${wanted}, staying on current workspace`,
    );
  }
  return withoutKey(search, WORKSPACE_ID_QUERY_KEY);
}

/** The query without one key; the other pairs keep their exact text. */
function withoutKey(search: string, key: string): string {
  const query = search.startsWith('?') ? search.slice(1) : search;
  const kept = query
    .split('&')
    .filter((pair) => pair !== '' && new URLSearchParams(pair).keys().next().value !== key);
  return kept.length ? `?${kept.join('&')}` : '';
}
