import { useSyncExternalStore, type ReactNode } from 'react';

/**
 * What the left side panel and the small-screen drawer show. The rooms feature fills it with its
 * sidebar; navigation only owns where and when the panel appears.
 */
export type SidePanelRender = () => ReactNode;

let content: SidePanelRender | null = null;
const listeners = new Set<() => void>();

export function setSidePanelContent(render: SidePanelRender | null): void {
  content = render;
  for (const listener of [...listeners]) listener();
}

export function useSidePanelContent(): SidePanelRender | null {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    () => content,
    () => content,
  );
}
