import { render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { SessionProvider } from '../core/session/SessionContext';
import type { SessionService } from '../core/session/sessionService';
import { createSessionStore, INITIAL_SESSION_STATE } from '../core/session/sessionStore';
import { WorkspaceProvider } from './WorkspaceProvider';

/**
 * Draws `screen` at `path` in a signed-in session with the workspace state above it, in a data
 * router as the application uses. Returns the router to read the address from.
 */
export function renderInWorkspace(screen: ReactNode, path: string) {
  const store = createSessionStore({
    ...INITIAL_SESSION_STATE,
    isLoading: false,
    isAuthenticated: true,
    activeAccountId: 'acc-1',
  });
  const element = (
    <SessionProvider
      store={store}
      service={() => ({}) as SessionService}
      load={async () => undefined}
    >
      <WorkspaceProvider>{screen}</WorkspaceProvider>
    </SessionProvider>
  );
  const router = createMemoryRouter([{ path: '*', element }], { initialEntries: [path] });
  render(<RouterProvider router={router} />);
  return router;
}
