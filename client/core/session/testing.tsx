import { render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { SessionProvider } from './SessionContext';
import type { SessionService } from './sessionService';
import { createSessionStore, INITIAL_SESSION_STATE, type SessionState } from './sessionStore';

/** Renders `screen` at `path` inside a loaded session; other paths show their own name. */
export function renderWithSession(
  screen: ReactNode,
  {
    path = '/',
    state = {},
    service,
  }: { path?: string; state?: Partial<SessionState>; service: Partial<SessionService> },
) {
  const store = createSessionStore({ ...INITIAL_SESSION_STATE, isLoading: false, ...state });
  const view = render(
    <MemoryRouter initialEntries={[path]}>
      <SessionProvider
        store={store}
        service={() => service as SessionService}
        load={async () => undefined}
      >
        <Routes>
          <Route path={path.replace(/\?.*$/, '')} element={screen} />
          <Route path="*" element={<WhereAmI />} />
        </Routes>
      </SessionProvider>
    </MemoryRouter>,
  );
  return { ...view, store };
}

function WhereAmI() {
  const { pathname, search } = useLocation();
  return <p data-testid="elsewhere">{pathname + search}</p>;
}
