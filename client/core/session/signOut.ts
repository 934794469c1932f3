import { clearSessionHooks } from '../api/sessionHooks';
import { getAccountIdFromUser } from '../auth/accountId';
import {
  clearActiveAccountId,
  deleteAccount,
  findAccount,
  getActiveAccountId,
} from '../auth/accounts';
import { runPreLogoutCleanups } from '../auth/preLogoutCleanups';
import {
  clearProviderCache,
  removeAllSDKSessions,
  removeSDKSession,
  withSdkLock,
} from '../auth/sdkSession';
import { removeSharedItem } from '../stores/directAccess';
import { ActiveWorkspaceIdStore, UserStore } from '../stores/namedStores';
import { MULTI_ACCOUNTS_KEY } from '../stores/storeKeys';
import { removeWorkspaceIdOf } from './sessionFlags';
import { LOG_PREFIX, type SessionDeps } from './sessionEnvironment';

/** Signing out: of everything, of the provider alone, and "Back to login" after a provider error. */
export class SignOut {
  constructor(
    private readonly deps: SessionDeps,
    /** Re-reads the account list into the session state. */
    private readonly refreshAccounts: () => void,
  ) {}

  /** Signs out of every account: the current one's records first, then the provider. */
  async logout(): Promise<void> {
    const { env } = this.deps;
    env.purgePersistedQueryCache();
    env.clearQueryCache();
    try {
      const activeId = getActiveAccountId();
      if (activeId) {
        removeWorkspaceIdOf(findAccount(activeId));
        deleteAccount(activeId);
        await removeSDKSession(activeId);
      }
    } catch (error) {
      console.error(LOG_PREFIX, 'Failed to handle logout:', error);
    }
    await this.providerLogout();
  }

  /** Forgets every account and token of this client, then ends the provider's own session. */
  async providerLogout(): Promise<void> {
    const { client, env } = this.deps;
    try {
      await runPreLogoutCleanups();
      ActiveWorkspaceIdStore.remove();
      UserStore.remove();
      removeSharedItem(MULTI_ACCOUNTS_KEY);
      clearActiveAccountId();
      await withSdkLock(async () => {
        await removeAllSDKSessions();
        await clearProviderCache();
      });
      env.clearQueryCache();
      clearSessionHooks();
      await client.logout({ logoutParams: { returnTo: env.origin } });
    } catch (error) {
      console.error(LOG_PREFIX, 'Logout failed:', error);
    }
  }

  /**
   * "Back to login" of the error screen: drops the account the provider's cache holds from the
   * list, empties the provider's cache and every snapshot, and ends the provider's session. Other
   * profiles stay listed and are signed in again when chosen.
   */
  async clearSessionAndForget(): Promise<void> {
    const { store, client, env } = this.deps;
    const id = getAccountIdFromUser(store.getState().user, env.domain);
    try {
      if (id) {
        removeWorkspaceIdOf(findAccount(id));
        deleteAccount(id);
        clearActiveAccountId(id);
      }
      await withSdkLock(async () => {
        await clearProviderCache();
        await removeAllSDKSessions();
      });
    } finally {
      store.setState({ user: null, isAuthenticated: false, error: null, networkError: null });
      this.refreshAccounts();
    }
    try {
      await client.logout({ logoutParams: { returnTo: env.origin } });
    } catch (error) {
      console.error(LOG_PREFIX, 'Logout failed:', error);
    }
  }
}
