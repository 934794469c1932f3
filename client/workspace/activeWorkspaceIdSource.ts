/**
 * The active workspace id as a plain observable, for engines that live outside React (the
 * realtime gateway follows it). The workspace state writes it; nothing else does.
 */
export type ActiveWorkspaceIdSource = {
  get(): string | null;
  subscribe(listener: (id: string | null) => void): () => void;
};

export function createActiveWorkspaceIdSource(): ActiveWorkspaceIdSource & {
  set(id: string | null): void;
} {
  let current: string | null = null;
  const listeners = new Set<(id: string | null) => void>();
  return {
    get: () => current,
    set(id) {
      if (id === current) return;
      current = id;
      for (const listener of [...listeners]) listener(id);
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** The signed-in window's source. */
export const activeWorkspaceIdSource = createActiveWorkspaceIdSource();
