import { describe, expect, it } from 'vitest';
import { getNavBarItems } from './navBarItems';

const titles = (items: { title: string }[]) => items.map((item) => item.title);

describe('navigation bar items', () => {
  it.each([
    [false, false, ['New', 'Threads', 'DMs', 'Activities'], ['Bookmarks']],
    [false, true, ['New', 'Threads', 'DMs', 'Activities'], ['Bookmarks', 'Live Calls']],
    [true, false, ['Threads', 'DMs', 'New', 'Activities'], ['Bookmarks', 'Personal settings']],
    [true, true, ['Threads', 'DMs', 'New', 'Activities'], ['Bookmarks', 'Personal settings']],
  ])('small %s, live %s', (isSmallScreen, liveCallsEnabled, tabs, more) => {
    const lists = getNavBarItems({ isSmallScreen, liveCallsEnabled });
    expect(titles(lists.tabs)).toEqual(tabs);
    expect(titles(lists.more)).toEqual(more);
    expect(titles(lists.all)).toEqual([...tabs, ...more]);
  });

  it('New starts a new conversation', () => {
    const compose = getNavBarItems({ isSmallScreen: false, liveCallsEnabled: false }).all[0];
    expect(compose?.route).toBe('/?compose=1');
  });
});
