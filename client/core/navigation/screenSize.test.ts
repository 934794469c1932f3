import { describe, expect, it } from 'vitest';
import { createScreenSizeStore } from './screenSize';

/** A window of a given width whose media queries answer "(max-width: Npx)" and the pointer. */
function fakeWindow(width: number, coarse = false) {
  const lists = new Map<string, { matches: boolean; listeners: Set<() => void> }>();
  const evaluate = (query: string) => {
    const max = /^\(max-width: (\d+)px\)$/.exec(query);
    if (max) return state.width <= Number(max[1]);
    return query === '(pointer: coarse)' && state.coarse;
  };
  const state = { width, coarse };
  const matchMedia = (query: string) => {
    let list = lists.get(query);
    if (!list) {
      list = { matches: evaluate(query), listeners: new Set() };
      lists.set(query, list);
    }
    const entry = list;
    return {
      get matches() {
        return evaluate(query);
      },
      addEventListener: (_: string, l: () => void) => entry.listeners.add(l),
      removeEventListener: (_: string, l: () => void) => entry.listeners.delete(l),
    } as unknown as MediaQueryList;
  };
  const resize = (next: number) => {
    state.width = next;
    for (const list of lists.values()) list.listeners.forEach((l) => l());
  };
  return { matchMedia, resize };
}

describe('screen-size classes', () => {
  it.each([
    [640, { sm: true, md: true, lg: true, xl: true, xxl: true }],
    [641, { sm: false, md: true, lg: true, xl: true, xxl: true }],
    [1024, { sm: false, md: false, lg: true, xl: true, xxl: true }],
    [1537, { sm: false, md: false, lg: false, xl: false, xxl: false }],
  ])('at %i pixels', (width, expected) => {
    const store = createScreenSizeStore(fakeWindow(width).matchMedia, () => false);
    expect(store.get()).toEqual({ ...expected, touch: false });
  });

  it('touch on a coarse pointer or a mobile platform', () => {
    expect(createScreenSizeStore(fakeWindow(800, true).matchMedia, () => false).get().touch).toBe(
      true,
    );
    expect(createScreenSizeStore(fakeWindow(800).matchMedia, () => true).get().touch).toBe(true);
  });

  it('tells subscribers when the small class flips, not on every resize', () => {
    const win = fakeWindow(641);
    const store = createScreenSizeStore(win.matchMedia, () => false);
    let notified = 0;
    const stop = store.subscribe(() => notified++);
    const before = store.get();
    win.resize(700);
    expect(store.get()).toBe(before);
    win.resize(640);
    expect(store.get().sm).toBe(true);
    expect(notified).toBe(1);
    stop();
    win.resize(641);
    expect(notified).toBe(1);
  });
});
