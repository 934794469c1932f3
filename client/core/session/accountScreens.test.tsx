// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeFetch, jsonResponse } from '../api/testing';
import type { AccountRecord } from '../auth/accounts';
import { configureStorageKey } from '../auth/protectedStorage';
import { installMemoryStorage } from '../stores/testing';
import { AccountDeletedScreen } from './AccountDeletedScreen';
import { AccountMenuEntries } from './AccountMenuEntries';
import { SessionInitializer } from './sessionInitialization';
import { renderWithSession } from './testing';

beforeEach(() => {
  installMemoryStorage();
  configureStorageKey(async () => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(cleanup);

describe('the account-deleted screen', () => {
  it.each([
    [
      'the restore request fails: the next press asks again',
      () => jsonResponse({ error: 'nope' }, 500),
      'Failed to restore account. Please try again.',
      2,
    ],
    [
      'sign-in fails after restoring: the next press only signs in again',
      () => jsonResponse({ success: true }),
      'Account restored, but sign-in failed. Please try again or sign out.',
      1,
    ],
  ])('when %s', async (_case, answer, text, restoreRequests) => {
    const { requests } = installFakeFetch(answer);
    // Restoring, then initialising again without a usable token.
    const fakeService = {
      initializeAuth: vi.fn(async () => false),
    } as unknown as SessionInitializer;
    const restoreDeletedAccount = vi.fn((options?: { alreadyRestored?: boolean }) =>
      SessionInitializer.prototype.restoreDeletedAccount.call(fakeService, options),
    );
    renderWithSession(<AccountDeletedScreen />, {
      state: { isAuthenticated: true, isInitialized: true, isAccountDeleted: true },
      service: { restoreDeletedAccount },
    });
    expect(screen.getByText('Account Deleted')).toBeTruthy();
    expect(
      screen.getByText('This account has been deleted and is no longer accessible.'),
    ).toBeTruthy();
    expect(screen.getByText('You can restore your account to continue using it.')).toBeTruthy();
    const restore = screen.getByText('Restore Account');
    // A second press while the first runs sends nothing.
    await act(async () => {
      fireEvent.click(restore);
      fireEvent.click(restore);
    });
    const restores = () => requests.filter((r) => r.url.endsWith('/api/v1/users/restore'));
    expect(restores()).toHaveLength(1);
    expect(restores()[0]?.init.method).toBe('POST');
    expect((await screen.findByTestId('account-deleted-error')).textContent).toBe(text);

    await act(async () => fireEvent.click(restore));
    expect(restores()).toHaveLength(restoreRequests);
    expect(fakeService.initializeAuth).toHaveBeenCalledTimes(restoreRequests === 2 ? 0 : 2);
  });

  it('sends nothing more once the account is restored', async () => {
    const restoreDeletedAccount = vi.fn(async () => 'restored' as const);
    renderWithSession(<AccountDeletedScreen />, {
      state: { isAuthenticated: true, isInitialized: true, isAccountDeleted: true },
      service: { restoreDeletedAccount },
    });
    await act(async () => fireEvent.click(screen.getByText('Restore Account')));
    await act(async () => fireEvent.click(screen.getByText('Restore Account')));
    expect(restoreDeletedAccount).toHaveBeenCalledTimes(1);
  });
});

describe('the profile list', () => {
  const record = (id: string, name: string, lastUsed: number): AccountRecord => ({
    id,
    user: { sub: id, name },
    internalUser: { id: `svc-${id}`, name, email: `${id}@example.com` },
    lastUsed,
  });
  const accounts = [record('a', 'Ann', 1), record('b', 'Ben', 3), record('c', 'Cy', 2)];

  it('lists the active profile first, then by last use, and acts on the others', async () => {
    const service = {
      switchToAccount: vi.fn(async () => {}),
      login: vi.fn(async () => {}),
      logout: vi.fn(async () => {}),
      logoutActiveAccount: vi.fn(async () => {}),
    };
    renderWithSession(<AccountMenuEntries />, {
      state: { accounts, activeAccountId: 'a' },
      service,
    });
    const entries = screen.getAllByTestId('profile-account');
    expect(entries.map((entry) => entry.dataset.accountId)).toEqual(['a', 'b', 'c']);
    expect(entries[0]?.dataset.active).toBe('true');
    expect(entries[1]?.textContent).toContain('b@example.com');

    fireEvent.click(entries[2]!);
    expect(service.switchToAccount).toHaveBeenCalledWith('c');
    fireEvent.click(screen.getByText('Manage profiles'));
    fireEvent.click(screen.getByText('Add profile'));
    expect(service.login).toHaveBeenCalledWith({ addAccount: true });
    fireEvent.click(screen.getByText('Log out of all profiles'));
    expect(service.logout).toHaveBeenCalled();
    fireEvent.click(screen.getByText('Log out'));
    expect(service.logoutActiveAccount).toHaveBeenCalled();
  });
});
