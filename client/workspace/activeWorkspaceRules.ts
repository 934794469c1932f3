import type { Store } from '../core/stores';
import type { MyWorkspaces } from './workspaceRecords';

const LOG_PREFIX = '[Workspace]';

export interface ActiveWorkspaceInput {
  /** The cached workspace list, if any. */
  list: MyWorkspaces | undefined;
  /** The account the cached list was fetched for. */
  listAccountId: string | undefined;
  currentAccountId: string | undefined;
  isFetching: boolean;
  /** The id this window remembers (from storage or an earlier list). */
  remembered: string | null;
}

function listIncludes(list: MyWorkspaces | undefined, id: string | null | undefined): boolean {
  return !!id && !!list?.workspaces.some((workspace) => workspace.id === id);
}

/**
 * The active workspace: the service's answer when the list has one (even one that names no
 * workspace of the list), else the remembered id once a settled list of this account holds it.
 */
export function chooseActiveWorkspaceId({
  list,
  listAccountId,
  currentAccountId,
  isFetching,
  remembered,
}: ActiveWorkspaceInput): string | null {
  // Right after an account change the cache may still hold the previous account's list.
  const current = listAccountId === currentAccountId ? list : undefined;
  if (current?.activeWorkspaceId) return current.activeWorkspaceId;
  if (!isFetching && current && listIncludes(current, remembered)) return remembered;
  return null;
}

/**
 * The id a window remembers between lists, mirrored into the per-user store so that it survives
 * restarts. One per signed-in area: a new account starts from what its own store holds.
 */
export class RememberedWorkspace {
  private id: string | null;
  private readonly listeners = new Set<() => void>();

  constructor(private readonly store: Store<string | undefined>) {
    this.id = readStored(store);
  }

  get = (): string | null => this.id;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** Follows a list that arrived for the current account. */
  receiveList(list: MyWorkspaces): void {
    const answer = list.activeWorkspaceId;
    if (!answer) return;
    if (listIncludes(list, answer)) {
      if (answer !== this.id) this.remember(answer);
    } else if (this.id !== null && !listIncludes(list, this.id)) {
      this.forget();
    }
  }

  /** A switch made in this window. */
  remember(id: string): void {
    try {
      this.store.set(id);
    } catch (error) {
      console.error(LOG_PREFIX, 'Failed to update stored workspace ID:', error);
    }
    this.change(id);
  }

  private forget(): void {
    try {
      this.store.remove();
    } catch (error) {
      console.error(LOG_PREFIX, 'Failed to clear stored workspace ID:', error);
    }
    this.change(null);
  }

  private change(id: string | null) {
    if (id === this.id) return;
    this.id = id;
    for (const listener of [...this.listeners]) listener();
  }
}

function readStored(store: Store<string | undefined>): string | null {
  try {
    const value = store.get();
    return typeof value === 'string' && value !== '' ? value : null;
  } catch {
    return null;
  }
}
