// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { INITIAL_SESSION_STATE, sessionStore } from '../session/sessionStore';
import { createAppRoutes } from './appRoutes';

function openAt(entry: string) {
  const router = createMemoryRouter(createAppRoutes(), { initialEntries: [entry] });
  render(<RouterProvider router={router} />);
  return router;
}

// The first screen of each kind loads its modules cold, which takes seconds on a busy machine.
const COLD = { timeout: 30_000 };
const COLD_WAIT = { timeout: 20_000 };

beforeEach(() => sessionStore.setState(INITIAL_SESSION_STATE));
afterEach(cleanup);

describe('a signed-out window', () => {
  it(
    'sends a deep link to sign-in with its path and query, minus callback keys',
    COLD,
    async () => {
      const router = openAt('/r/abc?x=1&code=2');
      // The first screen of the file loads the session and query cache modules cold.
      await screen.findByTestId('login-screen', {}, COLD_WAIT);
      expect(router.state.location.pathname).toBe('/login');
      expect(new URLSearchParams(router.state.location.search).get('returnTo')).toBe('/r/abc?x=1');
      expect(router.state.historyAction).toBe('REPLACE');
      expect(screen.getByTestId('login-return-to').textContent).toBe('/r/abc?x=1');
      expect(screen.getByTestId('toast-area')).toBeTruthy();
    },
  );

  it('shows the not-found screen for an unknown path; its button goes home and so to sign-in', async () => {
    const router = openAt('/no/such/screen');
    await screen.findByText("This screen doesn't exist.");
    await act(async () => fireEvent.click(screen.getByText('Return to home')));
    await screen.findByTestId('login-screen');
    expect(router.state.location.search).toBe(`?returnTo=${encodeURIComponent('/')}`);
  });
});

describe('a signed-in window', () => {
  it('follows the old workspace paths to settings, keeping their query', COLD, async () => {
    sessionStore.setState({
      isLoading: false,
      isAuthenticated: true,
      isInitialized: true,
      error: null,
    });
    const router = openAt('/workspace/connectors?tab=1');
    await screen.findByTestId('pending-screen', {}, COLD_WAIT);
    expect(router.state.location.pathname + router.state.location.search).toBe(
      '/settings/connectors?tab=1',
    );
    expect(screen.getByTestId('signed-in-area')).toBeTruthy();
  });
});
