// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { INITIAL_SESSION_STATE, sessionStore } from '../session/sessionStore';
import { createAppRoutes } from './appRoutes';
import { setSidePanelContent } from './sidePanelSlot';
import { closeSidebarDrawer } from './sidebarDrawer';
import { sidebarStore } from './sidebarStore';

const live = vi.hoisted(() => ({ enabled: false }));
vi.mock('./liveCalls', () => ({
  isLiveCallsEnabled: () => live.enabled,
  useIsLiveCallsEnabled: () => live.enabled,
}));

// One window whose width the tests set; the screen-size store reads it through matchMedia.
const media = vi.hoisted(() => ({ width: 1200, listeners: new Set<() => void>() }));
beforeAll(() => {
  window.matchMedia = ((query: string) => {
    const max = /\(max-width: (\d+)px\)/.exec(query);
    return {
      get matches() {
        return max ? media.width <= Number(max[1]) : false;
      },
      media: query,
      addEventListener: (_: string, l: () => void) => media.listeners.add(l),
      removeEventListener: (_: string, l: () => void) => media.listeners.delete(l),
    };
  }) as unknown as typeof window.matchMedia;
});

function resize(width: number) {
  media.width = width;
  act(() => media.listeners.forEach((l) => l()));
}

function openAt(entry: string) {
  const router = createMemoryRouter(createAppRoutes(), { initialEntries: [entry] });
  render(<RouterProvider router={router} />);
  return router;
}

const labels = (testIds: string[]) =>
  testIds.map((id) => screen.queryByTestId(id)?.getAttribute('aria-label') ?? null);

beforeEach(() => {
  sessionStore.setState({
    ...INITIAL_SESSION_STATE,
    isLoading: false,
    isAuthenticated: true,
    isInitialized: true,
    error: null,
  });
  sidebarStore.reset();
  closeSidebarDrawer();
  resize(1200);
  live.enabled = false;
  // The rooms feature fills the side panel; without content neither panel nor toggle is drawn.
  setSidePanelContent(() => 'rooms and channels');
});
afterEach(() => {
  cleanup();
  setSidePanelContent(null);
});

/** Opens a menu as the keyboard does: the primitive opens on pointer-down or Enter, not click. */
const openMenu = (trigger: HTMLElement) =>
  act(async () => fireEvent.keyDown(trigger, { key: 'Enter' }));

describe('the section screens', () => {
  // The first test loads the section screens' modules cold, which takes seconds on a busy machine.
  it(
    'wide: bar at the left with Search after the first tab; the toggle hides the panel',
    { timeout: 30_000 },
    async () => {
      openAt('/r');
      const bar = await screen.findByTestId('navigation-bar', {}, { timeout: 20_000 });
      expect(bar.dataset.layout).toBe('wide');
      expect(
        [...bar.querySelectorAll('[data-testid^="nav-"]')].map((b) =>
          b.getAttribute('data-testid'),
        ),
      ).toEqual([
        'nav-panel-toggle',
        'nav-compose',
        'nav-search',
        'nav-threads',
        'nav-dms',
        'nav-n',
        'nav-more',
      ]);
      expect(screen.getByTestId('nav-threads').getAttribute('aria-current')).toBe('page');
      expect(screen.getByTestId('side-panel')).toBeTruthy();

      const toggle = screen.getByTestId('nav-panel-toggle');
      expect(toggle.getAttribute('aria-label')).toBe('Close');
      await act(async () => fireEvent.click(toggle));
      expect(screen.queryByTestId('side-panel')).toBeNull();
      expect(toggle.getAttribute('aria-label')).toBe('Open');

      await openMenu(screen.getByTestId('nav-more'));
      expect(screen.getByTestId('nav-more-menu').textContent).toBe(
        screen.getByTestId('nav-more-bookmarks').textContent,
      );
    },
  );

  it('wide with live calls: "More" holds Bookmarks and Live Calls', async () => {
    live.enabled = true;
    const router = openAt('/d');
    await screen.findByTestId('navigation-bar', {}, { timeout: 5000 });
    await openMenu(screen.getByTestId('nav-more'));
    expect(screen.getByTestId('nav-more-bookmarks')).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByTestId('nav-more-live')));
    await waitFor(() => expect(router.state.location.pathname).toBe('/live'));
  });

  it('switches layout between 641 and 640 pixels; small "More" lists its items', async () => {
    resize(641);
    const router = openAt('/n');
    expect(
      (await screen.findByTestId('navigation-bar', {}, { timeout: 5000 })).dataset.layout,
    ).toBe('wide');
    // The store subscribes in a passive effect, which a loaded machine may run after the bar
    // is already in the document; the subscription re-reads the queries, so wait for it.
    resize(640);
    await waitFor(() => expect(screen.getByTestId('navigation-bar').dataset.layout).toBe('small'));
    expect(screen.queryByTestId('side-panel')).toBeNull();
    expect(labels(['nav-threads', 'nav-dms', 'nav-compose', 'nav-n', 'nav-more'])).toEqual([
      'Threads',
      'DMs',
      'New',
      'Activities',
      'More',
    ]);
    await act(async () => fireEvent.click(screen.getByTestId('nav-more')));
    await screen.findByTestId('more-screen');
    expect(router.state.location.pathname).toBe('/more');
    expect(screen.getByTestId('more-items').textContent).toContain('Bookmarks');
    expect(screen.getByTestId('more-items').textContent).toContain('Personal settings');
  });

  it('small: the drawer opens on "Open sidebar" and closes when the path changes', async () => {
    resize(500);
    openAt('/r');
    await screen.findByTestId('open-sidebar', {}, { timeout: 5000 });
    await act(async () => fireEvent.click(screen.getByTestId('open-sidebar')));
    expect(screen.getByTestId('sidebar-drawer')).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByTestId('nav-dms')));
    expect(screen.queryByTestId('sidebar-drawer')).toBeNull();
  });
});
