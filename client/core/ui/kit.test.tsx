// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { initialsOf } from './Avatar';
import { Toaster } from './Toaster';
import { createToastStore } from './toastStore';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('initialsOf', () => {
  it.each([
    ['Avery Quinn', undefined, 'AQ'],
    ['  mary   ann  de la cruz ', undefined, 'MC'],
    ['Prince', undefined, 'P'],
    ['émile zola', undefined, 'ÉZ'],
    // A letter outside the basic plane is one letter, not half of one.
    ['𝒜lice 𝒝ob', undefined, '𝒜𝒝'],
    ['', 'zoe@example.test', 'Z'],
    [undefined, '', '?'],
  ])('%s / %s gives %s', (name, email, initials) => {
    expect(initialsOf(name, email)).toBe(initials);
  });
});

describe('Toaster', () => {
  it('shows each notice until it times out or is closed; errors interrupt as alerts', () => {
    vi.useFakeTimers();
    const store = createToastStore(4000);
    render(<Toaster store={store} />);
    act(() => {
      store.show({ type: 'success', title: 'Saved' });
      store.show({ type: 'error', title: 'Could not save', message: 'Try again.' });
    });
    fireEvent.click(screen.getAllByRole('button', { name: 'Close' })[0]!);
    expect(screen.queryByText('Saved')).toBeNull();
    expect(screen.getByRole('alert').textContent).toContain('Try again.');
    act(() => vi.advanceTimersByTime(4000));
    expect(screen.queryByText('Could not save')).toBeNull();
  });
});
