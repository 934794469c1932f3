import { describe, expect, it } from 'vitest';
import { createSidebarStore, isSidebarShown, type SidebarState } from './sidebarStore';

type Op =
  | 'toggleSidebar'
  | 'toggleSidebarAndDisableAutoToggle'
  | 'openSidebar'
  | 'closeSidebarForRightPanel'
  | 'tryOpenSidebarAfterRightPanelClosed';

const state = (closed: boolean, forRight: boolean, chose: boolean): SidebarState => ({
  isSidebarClosed: closed,
  closedForRightPanel: forRight,
  userChose: chose,
});

describe('left side panel', () => {
  it.each<[string, Op[], SidebarState]>([
    ['starts open', [], state(false, false, false)],
    [
      'toggle flips',
      ['toggleSidebar', 'toggleSidebar', 'toggleSidebar'],
      state(true, false, false),
    ],
    [
      'a right panel closes an open panel and brings it back',
      ['closeSidebarForRightPanel'],
      state(true, true, false),
    ],
    [
      '… and its closing reopens it',
      ['closeSidebarForRightPanel', 'tryOpenSidebarAfterRightPanelClosed'],
      state(false, false, false),
    ],
    [
      'a panel the user closed stays closed after a right panel came and went',
      ['toggleSidebar', 'closeSidebarForRightPanel', 'tryOpenSidebarAfterRightPanelClosed'],
      state(true, false, false),
    ],
    [
      'a second right panel does not forget the first reason',
      [
        'closeSidebarForRightPanel',
        'closeSidebarForRightPanel',
        'tryOpenSidebarAfterRightPanelClosed',
      ],
      state(false, false, false),
    ],
    [
      'after the bar toggle, right panels no longer move it',
      [
        'toggleSidebarAndDisableAutoToggle',
        'toggleSidebarAndDisableAutoToggle',
        'closeSidebarForRightPanel',
      ],
      state(false, false, true),
    ],
    [
      'the bar toggle forgets a right-panel close',
      ['closeSidebarForRightPanel', 'toggleSidebarAndDisableAutoToggle'],
      state(false, false, true),
    ],
    [
      'open clears both flags',
      ['toggleSidebarAndDisableAutoToggle', 'openSidebar', 'closeSidebarForRightPanel'],
      state(true, true, false),
    ],
  ])('%s', (_, ops, expected) => {
    const store = createSidebarStore();
    for (const op of ops) store[op]();
    expect(store.get()).toEqual(expected);
  });

  it('is shown only in the wide layout while not closed, and notifies on change only', () => {
    const store = createSidebarStore();
    let notified = 0;
    store.subscribe(() => notified++);
    store.tryOpenSidebarAfterRightPanelClosed();
    store.openSidebar();
    expect(notified).toBe(0);
    expect(isSidebarShown(store.get(), false)).toBe(true);
    expect(isSidebarShown(store.get(), true)).toBe(false);
    store.toggleSidebar();
    expect(notified).toBe(1);
    expect(isSidebarShown(store.get(), false)).toBe(false);
  });
});
