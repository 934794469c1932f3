// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { initialsOf } from './Avatar';
import { Dialog } from './Dialog';
import { IconButton } from './IconButton';
import { Menu, MenuItem } from './Menu';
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

  it('keeps a notice while it is pointed at or focused, then gives it its full time again', () => {
    vi.useFakeTimers();
    const store = createToastStore(4000);
    render(<Toaster store={store} />);
    act(() => void store.show({ type: 'warning', title: 'Offline' }));
    const toast = screen.getByTestId('toast');
    act(() => vi.advanceTimersByTime(3000));
    fireEvent.mouseEnter(toast);
    fireEvent.focus(screen.getByRole('button', { name: 'Close' }));
    fireEvent.mouseLeave(toast);
    act(() => vi.advanceTimersByTime(10_000));
    expect(screen.getByText('Offline')).toBeTruthy();
    fireEvent.blur(screen.getByRole('button', { name: 'Close' }));
    act(() => vi.advanceTimersByTime(3999));
    expect(screen.getByText('Offline')).toBeTruthy();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByText('Offline')).toBeNull();
    // Holds and releases of a notice already gone change nothing.
    act(() => {
      store.hold(1);
      store.release(1);
    });
    expect(store.getToasts()).toEqual([]);
  });
});

/** A row's menu whose item opens a dialog, as the People screen's "Manage" does. */
function MenuOpeningDialog() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <Menu trigger={<IconButton icon="more" label="Row actions" tooltip={false} />}>
        <MenuItem onSelect={() => setOpen(true)}>Manage</MenuItem>
      </Menu>
      {open && (
        <Dialog title="Manage" onClose={() => setOpen(false)}>
          <input aria-label="Role" />
        </Dialog>
      )}
    </>
  );
}

describe('a dialog opened from a menu item', () => {
  it('takes the focus, keeps it inside, and gives it back to the menu button on Escape', async () => {
    render(<MenuOpeningDialog />);
    const button = screen.getByRole('button', { name: 'Row actions' });
    button.focus();
    await act(async () => fireEvent.keyDown(button, { key: 'Enter' }));
    await act(async () => fireEvent.click(screen.getByRole('menuitem', { name: 'Manage' })));
    const dialog = await screen.findByRole('dialog', { name: 'Manage' });
    await waitFor(() => expect(dialog.contains(document.activeElement)).toBe(true));
    await act(async () => fireEvent.keyDown(document.activeElement!, { key: 'Escape' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    // The item that opened the dialog is gone with its menu: focus goes to the menu's button.
    await waitFor(() => expect(document.activeElement).toBe(button));
  });
});
