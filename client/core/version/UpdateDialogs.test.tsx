// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { configureStorageBackends } from '../stores/storageBackends';
import { installMemoryStorage } from '../stores/testing';
import type { ClientVersionInfo } from './clientVersionApi';
import { getDismissedUpdateVersion } from './dismissedUpdateVersion';
import { UpdateAvailablePopup } from './UpdateAvailablePopup';
import { UpdateRequiredDialog } from './UpdateRequiredDialog';
import type { VersionCheck } from './useVersionCheck';
import { computeVersionStatus } from './versionCheck';

function check(min: string, latest: string): VersionCheck {
  const info: ClientVersionInfo = {
    minSupportedVersion: { windows: min },
    latestVersion: { windows: latest },
    updateLinks: { windows: { webLink: 'https://dl.test' } },
  };
  return { ...computeVersionStatus('1.138.0', info, 'windows'), update: vi.fn(async () => {}) };
}

beforeEach(() => {
  installMemoryStorage();
});
afterEach(() => {
  cleanup();
  configureStorageBackends(undefined);
});

describe('UpdateRequiredDialog', () => {
  it('shows both versions, offers only "Update now", and ignores Escape', () => {
    const required = check('1.139.0', '1.140.0');
    render(<UpdateRequiredDialog check={required} />);
    const dialog = screen.getByRole('dialog', { name: 'Update required' });
    expect(dialog.textContent).toContain('Current version: 1.138.0');
    expect(dialog.textContent).toContain('Required version: 1.139.0');
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.getAllByRole('button').map((b) => b.textContent)).toEqual(['Update now']);
    fireEvent.click(screen.getByRole('button', { name: 'Update now' }));
    expect(required.update).toHaveBeenCalledOnce();
  });

  it('draws nothing while no update is required', () => {
    const { container } = render(<UpdateRequiredDialog check={check('1.0.0', '1.140.0')} />);
    expect(container.innerHTML).toBe('');
  });
});

describe('UpdateAvailablePopup', () => {
  it('"Later" hides it until a newer version is announced', () => {
    const first = render(<UpdateAvailablePopup check={check('1.0.0', '1.139.0')} />);
    fireEvent.click(screen.getByRole('button', { name: 'Later' }));
    expect(screen.queryByTestId('update-available')).toBeNull();
    expect(getDismissedUpdateVersion()).toBe('1.139.0');
    first.unmount();

    const again = render(<UpdateAvailablePopup check={check('1.0.0', '1.139.0')} />);
    expect(screen.queryByTestId('update-available')).toBeNull();
    again.unmount();

    const newer = check('1.0.0', '1.140.0');
    render(<UpdateAvailablePopup check={newer} />);
    fireEvent.click(screen.getByRole('button', { name: 'Update' }));
    expect(newer.update).toHaveBeenCalledOnce();
  });
});
