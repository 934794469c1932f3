// @vitest-environment jsdom
import { QueryClientProvider } from '@tanstack/react-query';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { loadLanguageTables } from '../core/i18n/translationTables';
import { RoomQueryKeys } from '../rooms/roomQueryKeys';
import { createTestQueryClient, room } from '../rooms/testing';
import { QuickSearch } from './QuickSearch';
import { useOpenQuickSearch } from './useOpenQuickSearch';

const screenSize = vi.hoisted(() => ({ small: false }));
vi.mock('../core/navigation/screenSize', async (importOriginal) => ({
  ...(await importOriginal<object>()),
  useIsSmallScreen: () => screenSize.small,
}));

/** Stands for a room menu's "Search messages". */
function SearchEntry({ roomId }: { roomId: string }) {
  const searchIn = useOpenQuickSearch();
  return (
    <button type="button" onClick={() => searchIn(roomId)}>
      {`search ${roomId}`}
    </button>
  );
}

function renderMenuEntries({ withBox }: { withBox: boolean }) {
  const client = createTestQueryClient();
  client.setQueryData(RoomQueryKeys.roomMeta('r1'), room('r1', { name: 'Launch plan' }));
  client.setQueryData(RoomQueryKeys.roomMeta('r2'), room('r2', { name: 'Hiring' }));
  const element = (
    <>
      <SearchEntry roomId="r1" />
      <SearchEntry roomId="r2" />
      {withBox && <QuickSearch />}
    </>
  );
  const router = createMemoryRouter([{ path: '*', element }], { initialEntries: ['/r/r2'] });
  render(
    <QueryClientProvider client={client}>
      <RouterProvider router={router} />
    </QueryClientProvider>,
  );
  return { router, where: () => router.state.location.pathname + router.state.location.search };
}

const scopeChip = () => screen.getByTestId('quick-search-scope-room');

beforeAll(() => loadLanguageTables('en'));
afterEach(() => {
  cleanup();
  screenSize.small = false;
});

describe('"Search messages" from a room menu', () => {
  it('opens the quick search box scoped to that room, and a later room rescopes it', async () => {
    const { where } = renderMenuEntries({ withBox: true });
    fireEvent.click(screen.getByText('search r1'));
    await screen.findByTestId('quick-search');
    expect(scopeChip().textContent).toContain('Launch plan');
    expect(scopeChip().getAttribute('aria-pressed')).toBe('true');

    // Widened to everything, then asked for another room: a fresh box on the new room.
    fireEvent.click(screen.getByTestId('quick-search-scope-all'));
    expect(scopeChip().getAttribute('aria-pressed')).toBe('false');
    fireEvent.click(screen.getByText('search r2', { selector: 'button' }));
    expect(scopeChip().textContent).toContain('Hiring');
    expect(scopeChip().getAttribute('aria-pressed')).toBe('true');
    expect(where()).toBe('/r/r2');
  });

  it.each([
    ['on a small screen', true, true],
    ['where no box is listening', false, false],
  ])('goes to the search screen filtered to the room %s', (_name, small, withBox) => {
    screenSize.small = small;
    const { where } = renderMenuEntries({ withBox });
    fireEvent.click(screen.getByText('search r1'));
    expect(screen.queryByTestId('quick-search')).toBeNull();
    const url = new URL(where(), 'http://x');
    expect(url.pathname).toBe('/q');
    expect(JSON.parse(url.searchParams.get('filter') ?? '{}')).toEqual({ channelId: 'r1' });
  });
});
