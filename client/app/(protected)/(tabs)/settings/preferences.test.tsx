// @vitest-environment jsdom
import {
  act,
  cleanup,
  fireEvent,
  render as renderInDocument,
  screen,
} from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getStoredLanguage } from '../../../../core/i18n/languagePreference';
import {
  resetLanguageStateForTests,
  startLanguage,
} from '../../../../core/i18n/languageController';
import { queryClient } from '../../../../core/query/queryCache';
import { setSessionItem } from '../../../../core/stores/directAccess';
import { FeatureFlagsStore } from '../../../../core/stores/namedStores';
import { configureStorageBackends } from '../../../../core/stores/storageBackends';
import { installMemoryStorage } from '../../../../core/stores/testing';
import PreferencesSettingsScreen from './preferences';

const MANIFEST = {
  platforms: {
    'darwin-universal': { url: 'https://dl.test/Nimbrel.app.tar.gz' },
    'windows-x86_64': { url: 'https://dl.test/Nimbrel.exe' },
  },
};
const fetchManifest = vi.fn(async () => new Response(JSON.stringify(MANIFEST)));

/** The screen sits in the settings section of the router. */
const render = (screenElement: ReactNode) =>
  renderInDocument(
    <MemoryRouter initialEntries={['/settings/preferences']}>{screenElement}</MemoryRouter>,
  );

function signIn(email: string) {
  setSessionItem('session_currentUser', { id: 'u1', email });
}

beforeEach(() => {
  installMemoryStorage();
  vi.stubGlobal('fetch', fetchManifest);
  vi.spyOn(navigator, 'languages', 'get').mockReturnValue(['fr-CA']);
});
afterEach(() => {
  cleanup();
  queryClient.clear();
  resetLanguageStateForTests();
  configureStorageBackends(undefined);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  fetchManifest.mockClear();
  delete (globalThis as { __NIMBREL_HOST__?: unknown }).__NIMBREL_HOST__;
});

const rows = () =>
  [...document.querySelectorAll('[data-testid^="preferences-"]')]
    .map((row) => row.getAttribute('data-testid'))
    .filter((id) => id !== 'preferences-screen');

describe('preferences screen', () => {
  it.each([
    [
      'staff in a browser',
      'ana@nimbrel.test',
      false,
      ['appearance', 'language', 'preview', 'desktop-app'],
    ],
    ['staff in the desktop build', 'ana@nimbrel.test', true, ['appearance', 'language', 'preview']],
    [
      'anyone else in a browser',
      'ana@example.test',
      false,
      ['appearance', 'language', 'desktop-app'],
    ],
    ['anyone else in the desktop build', 'ana@example.test', true, ['appearance', 'language']],
  ])('%s', async (_name, email, inShell, expected) => {
    signIn(email);
    if (inShell) (globalThis as { __NIMBREL_HOST__?: unknown }).__NIMBREL_HOST__ = { invoke: vi.fn(async () => undefined) };
    render(<PreferencesSettingsScreen />);
    const expectedRows = expected.map((row) => `preferences-${row}`);
    await vi.waitFor(() => expect(rows()).toEqual(expectedRows));
    expect(fetchManifest).toHaveBeenCalledTimes(inShell ? 0 : 1);
  });

  it('staff open "Manage preview features" from their row', async () => {
    signIn('ana@nimbrel.test');
    render(<PreferencesSettingsScreen />);
    fireEvent.click(screen.getByRole('button', { name: 'Manage' }));
    fireEvent.click(screen.getByText('Enable Live'));
    fireEvent.click(screen.getByRole('button', { name: 'Update' }));
    expect(FeatureFlagsStore.get()).toMatchObject({ EnableLiveChat: true });
    expect(screen.queryByTestId('manage-preview-features')).toBeNull();
  });

  it('switches every text at once and stores the choice, including following the device', async () => {
    signIn('ana@example.test');
    await startLanguage();
    render(<PreferencesSettingsScreen />);
    const picker = screen.getByTestId('language-picker') as HTMLSelectElement;
    // The device says fr-CA and nothing was chosen yet.
    await vi.waitFor(() => expect(screen.getByRole('heading').textContent).toBe('Préférences'));
    expect(picker.value).toBe('follow-device');

    await act(async () => fireEvent.change(picker, { target: { value: 'de' } }));
    await vi.waitFor(() =>
      expect(screen.getByRole('heading').textContent).toBe('Voreinstellungen'),
    );
    expect(getStoredLanguage()).toBe('de');
    expect(picker.value).toBe('de');

    await act(async () => fireEvent.change(picker, { target: { value: 'follow-device' } }));
    await vi.waitFor(() => expect(screen.getByRole('heading').textContent).toBe('Préférences'));
    expect(getStoredLanguage()).toBe('follow-device');
  });
});
