// @vitest-environment jsdom
import { act, cleanup, render, screen } from '@testing-library/react';
import { StrictMode } from 'react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { RouteErrorView } from './RouteErrorView';

const captured = vi.hoisted(() => [] as unknown[]);
vi.mock('../errors/sentry', () => ({
  captureException: (error: unknown) => captured.push(error),
}));

const broken = new Error('screen broke');
function Broken(): never {
  throw broken;
}
const answer = (status: number) => () => {
  throw new Response('', { status, statusText: status === 404 ? 'Not Found' : 'Unavailable' });
};

function openAt(path: string) {
  const router = createMemoryRouter(
    [
      {
        path: '/',
        ErrorBoundary: RouteErrorView,
        children: [
          { path: 'broken', Component: Broken },
          { path: 'other', Component: () => <p>other</p> },
          { path: 'gone', loader: answer(404), Component: () => null },
          { path: 'down', loader: answer(503), Component: () => null },
        ],
      },
    ],
    { initialEntries: [path] },
  );
  render(
    <StrictMode>
      <RouterProvider router={router} />
    </StrictMode>,
  );
  return router;
}

beforeEach(() => {
  captured.length = 0;
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('route errors', () => {
  it('are reported once per error, however often the view draws or the route is revisited', async () => {
    const router = openAt('/broken');
    await screen.findByTestId('root-error');
    expect(captured).toEqual([broken]);

    await act(() => router.navigate('/other'));
    await screen.findByText('other');
    await act(() => router.navigate('/broken'));
    await screen.findByTestId('root-error');
    expect(captured).toEqual([broken]);
  });

  it.each([
    ['/down', ['Route failed with 503 Unavailable']],
    ['/gone', []],
  ])('an error answer at %s is reported only when it is a server fault', async (path, messages) => {
    openAt(path);
    await screen.findByTestId('root-error');
    await act(() => Promise.resolve());
    expect(captured.map((error) => (error as Error).message)).toEqual(messages);
  });
});
