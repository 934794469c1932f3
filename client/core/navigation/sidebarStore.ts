import { useSyncExternalStore } from 'react';

/** The left side panel's state. */
export interface SidebarState {
  isSidebarClosed: boolean;
  /** Closed only to make room for a room's right panel (so it comes back when that closes). */
  closedForRightPanel: boolean;
  /** The user used the bar's toggle: right panels no longer move the side panel. */
  userChose: boolean;
}

export const INITIAL_SIDEBAR_STATE: SidebarState = Object.freeze({
  isSidebarClosed: false,
  closedForRightPanel: false,
  userChose: false,
});

/** Whether the side panel is drawn next to the sections (never in the small layout). */
export function isSidebarShown(state: SidebarState, isSmallScreen: boolean): boolean {
  return !isSmallScreen && !state.isSidebarClosed;
}

export function createSidebarStore(initial: SidebarState = INITIAL_SIDEBAR_STATE) {
  let state = initial;
  const listeners = new Set<() => void>();
  const set = (next: SidebarState) => {
    if (
      next.isSidebarClosed === state.isSidebarClosed &&
      next.closedForRightPanel === state.closedForRightPanel &&
      next.userChose === state.userChose
    )
      return;
    state = Object.freeze(next);
    for (const listener of [...listeners]) listener();
  };

  return {
    get: (): SidebarState => state,
    subscribe(listener: () => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    toggleSidebar() {
      set({ ...state, isSidebarClosed: !state.isSidebarClosed });
    },
    /** The navigation bar's toggle: from now on the user decides. */
    toggleSidebarAndDisableAutoToggle() {
      set({ isSidebarClosed: !state.isSidebarClosed, closedForRightPanel: false, userChose: true });
    },
    /** A room's right panel opened. */
    closeSidebarForRightPanel() {
      if (state.userChose) return;
      set({
        ...state,
        isSidebarClosed: true,
        closedForRightPanel: state.closedForRightPanel || !state.isSidebarClosed,
      });
    },
    /** A room's right panel closed. */
    tryOpenSidebarAfterRightPanelClosed() {
      if (!state.closedForRightPanel) return;
      set({ ...state, isSidebarClosed: false, closedForRightPanel: false });
    },
    openSidebar() {
      set({ isSidebarClosed: false, closedForRightPanel: false, userChose: false });
    },
    reset() {
      set(INITIAL_SIDEBAR_STATE);
    },
  };
}

export type SidebarStore = ReturnType<typeof createSidebarStore>;

/** The window's side panel. */
export const sidebarStore = createSidebarStore();

export function useSidebarState(store: SidebarStore = sidebarStore): SidebarState {
  return useSyncExternalStore(store.subscribe, store.get, store.get);
}
