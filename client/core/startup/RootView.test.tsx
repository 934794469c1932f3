// @vitest-environment jsdom
import { cleanup, render, screen } from '@testing-library/react';
import { createMemoryRouter } from 'react-router';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type * as Fonts from './fonts';
import { FontLoadError } from './fonts';

const fontOutcome = vi.hoisted(() => ({ load: (): Promise<void> => Promise.resolve() }));
vi.mock('./fonts', async (importActual) => ({
  ...(await importActual<typeof Fonts>()),
  loadAppFonts: () => fontOutcome.load(),
}));

const { RootErrorBoundary } = await import('./RootErrorBoundary');
const { RootView } = await import('./RootView');

function mount() {
  const router = createMemoryRouter([{ path: '*', element: <p>screen</p> }]);
  return render(
    <RootErrorBoundary>
      <RootView router={router} />
    </RootErrorBoundary>,
  );
}

afterEach(cleanup);

describe('RootView', () => {
  it('draws nothing until the fonts are loaded', async () => {
    let finish = () => {};
    fontOutcome.load = () => new Promise<void>((resolve) => (finish = resolve));
    const { container } = mount();
    await Promise.resolve();
    expect(container.innerHTML).toBe('');
    finish();
    await screen.findByText('screen');
  });

  it('ends in the root error view when a font fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    fontOutcome.load = () => Promise.reject(new FontLoadError('InterItalic', new Error('404')));
    mount();
    const view = await screen.findByTestId('root-error');
    expect(view.textContent).toContain('The font "InterItalic" could not be loaded');
  });
});
