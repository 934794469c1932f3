import { createElement, useSyncExternalStore, type ComponentType, type ReactNode } from 'react';
import type { NavBarItemKey } from './navBarItems';

/**
 * What a navigation-bar item shows over its icon (a count, a dot). The feature that knows the
 * counts fills it; the bar only owns where the badge sits.
 */
export type NavBadgeComponent = ComponentType<{ itemKey: NavBarItemKey }>;

let badge: NavBadgeComponent | null = null;
const listeners = new Set<() => void>();

export function setNavBadgeComponent(component: NavBadgeComponent | null): void {
  badge = component;
  for (const listener of [...listeners]) listener();
}

function useNavBadgeComponent(): NavBadgeComponent | null {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    () => badge,
    () => badge,
  );
}

/** The badge of one item, or nothing while no feature fills the slot. */
export function NavBadge({ itemKey }: { itemKey: NavBarItemKey }): ReactNode {
  const component = useNavBadgeComponent();
  return component ? createElement(component, { itemKey }) : null;
}
