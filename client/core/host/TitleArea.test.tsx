// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { EPlatform } from '../env/platform';
import { HostTitleArea } from './TitleArea';

type Scope = { __NIMBREL_HOST__?: unknown };

/** A shell whose window the test maximises "from outside" by flipping `maximized`. */
function installHost(initial: boolean) {
  const window = { maximized: initial };
  const invoke = vi.fn(async (op: string) => {
    if (op === 'window.isMaximized') return window.maximized;
    if (op === 'window.maximize') window.maximized = true;
    if (op === 'window.unmaximize') window.maximized = false;
    return null;
  });
  (globalThis as Scope).__NIMBREL_HOST__ = { invoke };
  return { window, invoke };
}

afterEach(() => {
  cleanup();
  delete (globalThis as Scope).__NIMBREL_HOST__;
});

describe('title area', () => {
  it.each([
    [EPlatform.WEB, null, null],
    [EPlatform.MACOS, null, 'mac-drag-area'],
    [EPlatform.WINDOWS, 'windows-title-bar', null],
  ])('on %s draws only its own area', (platform, windows, mac) => {
    installHost(false);
    render(<HostTitleArea platform={platform}>content</HostTitleArea>);
    expect(screen.queryByTestId('windows-title-bar') && 'windows-title-bar').toBe(windows);
    expect(screen.queryByTestId('mac-drag-area') && 'mac-drag-area').toBe(mac);
    expect(screen.getByText('content')).toBeTruthy();
  });

  it('the maximise button asks the window again before acting and follows its answer', async () => {
    const host = installHost(true);
    render(<HostTitleArea platform={EPlatform.WINDOWS} />);
    const button = await screen.findByRole('button', { name: 'Restore' });
    // Restored by the native frame meanwhile: the press must maximise, not unmaximise.
    host.window.maximized = false;
    await act(async () => fireEvent.click(button));
    expect(host.invoke).toHaveBeenCalledWith('window.maximize', undefined);
    expect(host.window.maximized).toBe(true);
    expect(screen.getByRole('button', { name: 'Restore' })).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Restore' })));
    expect(screen.getByRole('button', { name: 'Maximize' })).toBeTruthy();
  });

  it('pressing the free strip starts a drag; pressing a button does not', async () => {
    const host = installHost(false);
    render(<HostTitleArea platform={EPlatform.WINDOWS} />);
    fireEvent.pointerDown(screen.getByRole('button', { name: 'Maximize' }), { button: 0 });
    fireEvent.pointerDown(screen.getByTestId('windows-title-bar'), { button: 2 });
    expect(host.invoke).not.toHaveBeenCalledWith('window.startDragging', undefined);
    fireEvent.pointerDown(screen.getByTestId('windows-title-bar'), { button: 0 });
    expect(host.invoke).toHaveBeenCalledWith('window.startDragging', undefined);
  });
});
