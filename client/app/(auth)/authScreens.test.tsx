// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ReactNode } from 'react';
import { installFakeFetch, jsonResponse } from '../../core/api/testing';
import { configureStorageKey } from '../../core/auth/protectedStorage';
import { queryClient } from '../../core/query/queryCache';
import { i18n } from '../../core/i18n/i18nInstance';
import { loadTablesWithFallback } from '../../core/i18n/translationTables';
import { AccountDeletedScreen } from '../../core/session/AccountDeletedScreen';
import { SignedInArea } from '../../core/session/SignedInArea';
import type { SessionState } from '../../core/session/sessionStore';
import { renderWithSession } from '../../core/session/testing';
import { installMemoryStorage } from '../../core/stores/testing';
import SessionErrorScreen from './error';
import LoginScreen from './login';
import ProfileScreen from '../(protected)/profile';

const MANIFEST = {
  platforms: {
    'darwin-universal': { url: 'https://dl.test/Nimbrel.app.tar.gz' },
    'windows-x86_64': { url: 'https://dl.test/Nimbrel-setup.exe' },
  },
};
const PHONE_LINKS = {
  data: {
    update_links: {
      ios: { web_link: 'https://apps.test/nimbrel' },
      android: { web_link: 'https://play.test/nimbrel' },
    },
  },
};

beforeEach(() => {
  installMemoryStorage();
  configureStorageKey(async () => undefined);
  // The sign-in screen asks for the download manifest and the phone links in a browser.
  installFakeFetch((request) =>
    jsonResponse(request.url.includes('client-version') ? PHONE_LINKS : MANIFEST),
  );
});
afterEach(() => {
  cleanup();
  queryClient.clear();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('the sign-in screen', () => {
  it('shows the three methods, and "Signing in..." on the one that runs while all are disabled', async () => {
    const login = vi.fn(() => new Promise<void>(() => {}));
    renderWithSession(<LoginScreen />, { path: '/login?returnTo=%2Fr%2F1', service: { login } });
    expect(screen.getByText('Welcome to Nimbrel')).toBeTruthy();
    expect(screen.getByText('OR')).toBeTruthy();
    expect(screen.getByText('Terms').getAttribute('target')).toBe('_blank');
    expect(screen.getByText('Privacy Policy').getAttribute('target')).toBe('_blank');
    await act(async () => fireEvent.click(screen.getByTestId('login-google')));
    expect(login).toHaveBeenCalledWith({ returnTo: '/r/1', connection: 'google-oauth2' });
    expect(screen.getByTestId('login-google').textContent).toBe('Signing in...');
    for (const id of ['login-google', 'login-apple', 'login-email']) {
      expect((screen.getByTestId(id) as HTMLButtonElement).disabled).toBe(true);
    }
  });

  it.each([
    ['login-google', 'Unable to log in with Google. Please try again.', 'Google login error:'],
    ['login-apple', 'Unable to log in with Apple. Please try again.', 'Apple login error:'],
    ['login-email', 'Unable to log in. Please try again.', 'Email login error:'],
  ])('reports a failure of %s in a "Login Failed" alert', async (id, text, log) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const login = vi.fn(() => Promise.reject(new Error('nope')));
    renderWithSession(<LoginScreen />, { path: '/login', service: { login } });
    await act(async () => fireEvent.click(screen.getByTestId(id)));
    const alert = screen.getByTestId('login-error-alert');
    expect(alert.textContent).toContain('Login Failed');
    expect(alert.textContent).toContain(text);
    expect(console.error).toHaveBeenCalledWith('[Auth]', log, expect.any(Error));
    expect(screen.getByTestId(id).textContent).not.toBe('Signing in...');
  });

  it.each([
    ['/login?token=inv%2B1', '/join?token=inv%2B1'],
    ['/login?returnTo=%2Fr%2F1&token=inv', '/r/1'],
  ])('signing in from %s returns to %s', async (path, returnTo) => {
    const login = vi.fn(() => new Promise<void>(() => {}));
    renderWithSession(<LoginScreen />, { path, service: { login } });
    await act(async () => fireEvent.click(screen.getByTestId('login-email')));
    expect(login).toHaveBeenCalledWith({ returnTo, connection: undefined });
  });

  it('disables sign-in while offline and says why', () => {
    vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(false);
    renderWithSession(<LoginScreen />, { path: '/login', service: {} });
    expect(screen.getByText('Connect to the internet to sign in.')).toBeTruthy();
    expect((screen.getByTestId('login-email') as HTMLButtonElement).disabled).toBe(true);
  });

  it.each([
    ['/login?returnTo=%2Fr%2F1%3Fx%3D2', '/r/1?x=2'],
    ['/login?returnTo=%2F%2Fevil.example', '/'],
    ['/login?returnTo=https%3A%2F%2Fevil.example', '/'],
    ['/login?token=inv%2B1', '/join?token=inv%2B1'],
    ['/login', '/'],
  ])('a signed-in window at %s goes to %s', async (path, target) => {
    renderWithSession(<LoginScreen />, { path, state: { isAuthenticated: true }, service: {} });
    expect((await screen.findByTestId('elsewhere')).textContent).toBe(target);
  });
});

describe('the sign-in screen in a browser', () => {
  const WINDOWS = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)';
  const LINUX = 'Mozilla/5.0 (X11; Linux x86_64)';
  const IPHONE = 'Mozilla/5.0 (iPhone; CPU iPhone OS 18_0 like Mac OS X)';
  const ANDROID = 'Mozilla/5.0 (Linux; Android 15; Pixel 9)';

  it.each([
    ['a Windows browser', WINDOWS, 'Download desktop app', 'https://dl.test/Nimbrel-setup.exe'],
    ['an iPhone', IPHONE, 'Download on the App Store', 'https://apps.test/nimbrel'],
    ['an Android phone', ANDROID, 'Get it on Google Play', 'https://play.test/nimbrel'],
  ])('on %s offers "%s"', async (_case, agent, label, url) => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(agent);
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    renderWithSession(<LoginScreen />, { path: '/login', service: {} });
    fireEvent.click(await screen.findByText(label));
    expect(open).toHaveBeenCalledWith(url, '_blank', 'noopener,noreferrer');
  });

  it('lists every download when the system has none of its own', async () => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(LINUX);
    renderWithSession(<LoginScreen />, { path: '/login', service: {} });
    const trigger = await screen.findByTestId('download-desktop-app');
    expect(trigger.textContent).toContain('Download desktop app');
    await act(async () => fireEvent.keyDown(trigger, { key: 'Enter' }));
    const items = screen.getAllByRole('menuitem').map((item) => item.textContent);
    expect(items).toEqual(['macOS (Universal)', 'Windows (64-bit)']);
  });

  it('offers no download inside the desktop shell', async () => {
    vi.stubGlobal('__NIMBREL_HOST__', { invoke: vi.fn(async () => null) });
    const { fetch } = installFakeFetch(() => jsonResponse(MANIFEST));
    renderWithSession(<LoginScreen />, { path: '/login', service: {} });
    expect(screen.getByTestId('login-screen')).toBeTruthy();
    expect(screen.queryByTestId('download-desktop-app')).toBeNull();
    expect(fetch).not.toHaveBeenCalled();
  });
});

describe('the session error screen', () => {
  it('shows the network error with a reload', () => {
    renderWithSession(<SessionErrorScreen />, {
      path: '/error',
      state: { networkError: new TypeError('Failed to fetch') },
      service: {},
    });
    expect(screen.getByText('Network Error')).toBeTruthy();
    expect(screen.getByText('Please check your internet connection and try again.')).toBeTruthy();
    expect(screen.getByText('Reload')).toBeTruthy();
  });

  it.each([
    ['email_not_verified', 'Verify your email', 'Click the link in the email to verify your email'],
    ['Invalid state', 'Invalid state', 'Login again to continue'],
    ['something odd', 'Error. Please try again.', undefined],
  ])('shows the provider error "%s" and goes back to sign-in', async (message, title, text) => {
    const clearSessionAndForget = vi.fn(async () => {});
    renderWithSession(<SessionErrorScreen />, {
      path: '/error',
      state: { error: new Error(message) },
      service: { clearSessionAndForget },
    });
    const view = screen.getByTestId('session-error-screen');
    expect(view.querySelector('h1')?.textContent).toBe(title);
    expect(view.querySelector('p')?.textContent).toBe(text);
    await act(async () => fireEvent.click(screen.getByText('Back to login')));
    expect(clearSessionAndForget).toHaveBeenCalled();
    expect(screen.getByTestId('elsewhere').textContent).toBe('/login');
  });

  it('goes straight to sign-in when no credentials were stored', () => {
    renderWithSession(<SessionErrorScreen />, {
      path: '/error',
      state: { error: new Error('No credentials were found in the store.') },
      service: {},
    });
    expect(screen.getByTestId('elsewhere').textContent).toBe('/login');
  });
});

describe('the sign-in and session screens in another language', () => {
  afterEach(async () => {
    await i18n.changeLanguage('en');
  });

  const account = { id: 'https://idp.example/|u1', user: { name: 'Ada' }, lastUsed: 1 };
  it.each<[string, ReactNode, Partial<SessionState>, string[], string[]]>([
    [
      'sign-in',
      <LoginScreen />,
      {},
      [
        'Willkommen bei Nimbrel',
        'Weiter mit E-Mail',
        'Indem du fortfährst, stimmst du unseren Nutzungsbedingungen und der Datenschutzerklärung zu.',
      ],
      ['Welcome to Nimbrel', 'Continue with', 'Terms'],
    ],
    [
      'network error',
      <SessionErrorScreen />,
      { networkError: new TypeError('Failed to fetch') },
      ['Netzwerkfehler'],
      ['Network Error', 'Reload'],
    ],
    [
      'provider error',
      <SessionErrorScreen />,
      { error: new Error('invalid_state') },
      ['Ungültiger Status', 'Zurück zur Anmeldung'],
      ['Invalid state', 'Back to login'],
    ],
    [
      'account deleted',
      <AccountDeletedScreen />,
      {},
      ['Konto gelöscht', 'Konto wiederherstellen'],
      ['Account Deleted', 'Restore Account', 'Sign out'],
    ],
    [
      'profiles',
      <ProfileScreen />,
      { accounts: [account], activeAccountId: account.id },
      ['Profile', 'Profile verwalten', 'Abmelden'],
      ['Profiles', 'Manage profiles', 'Log out'],
    ],
    [
      'account switch',
      <SignedInArea>{null}</SignedInArea>,
      { isAuthenticated: true, isInitialized: true, isSwitchingAccount: true },
      ['Konto wird gewechselt...'],
      ['Switching account'],
    ],
  ])('draws the %s screen in German', async (_name, element, state, german, english) => {
    await loadTablesWithFallback('de');
    await i18n.changeLanguage('de');
    renderWithSession(element, { path: '/screen', state, service: {} });
    const text = document.body.textContent ?? '';
    for (const expected of german) expect(text).toContain(expected);
    for (const leftover of english) expect(text).not.toContain(leftover);
  });
});
