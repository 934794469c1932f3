import { getAccountIdFromUser, type ProviderUser } from '../auth/accountId';
import {
  clearActiveAccountId,
  deleteAccount,
  findAccount,
  getAccounts,
  getActiveAccountId,
  mostRecentlyUsed,
  setActiveAccountId,
  updateAccount,
  upsertAccount,
  type AccountRecord,
} from '../auth/accounts';
import {
  removeSDKSession,
  restoreSDKSession,
  saveSDKSession,
  withSdkLock,
} from '../auth/sdkSession';
import { getSessionText, removeSessionItem } from '../stores/directAccess';
import { UserStore, type StoredServiceUser } from '../stores/namedStores';
import { JUST_LOGGED_IN_KEY } from '../stores/storeKeys';
import {
  clearAddFlag,
  dropGreeting,
  isAddInProgress,
  removeWorkspaceIdOf,
  storeGreeting,
} from './sessionFlags';
import { LOG_PREFIX, type SessionDeps } from './sessionEnvironment';

/**
 * The stored accounts of this client: saving the one just signed in, switching, removing, and
 * keeping the window's active account valid when another window changed the list. Every
 * operation reads and writes the shared storage directly, so windows stay consistent without
 * talking to each other.
 */
export class AccountLifecycle {
  constructor(
    private readonly deps: SessionDeps,
    /** Signs out of everything (the last account removed, or the list emptied elsewhere). */
    private readonly logout: () => Promise<void>,
  ) {}

  refreshAccounts(): void {
    this.deps.store.setState({ accounts: getAccounts(), activeAccountId: getActiveAccountId() });
  }

  /**
   * Stores the account the provider has just signed in, or makes it active when it is stored
   * already. Runs once the session is set up, before the signed-in area opens.
   */
  async saveAccountAfterLogin(user: ProviderUser): Promise<void> {
    const { isLoading, isSwitchingAccount } = this.deps.store.getState();
    if (isLoading || isSwitchingAccount) return;
    const wasAdding = isAddInProgress();
    if (wasAdding) clearAddFlag();
    const id = getAccountIdFromUser(user, this.deps.env.domain);
    if (!id) {
      console.error(LOG_PREFIX, 'Cannot create account ID: missing sub or iss');
      return;
    }
    try {
      const activeId = getActiveAccountId();
      const stored = findAccount(id);
      if (stored) {
        removeSessionItem(JUST_LOGGED_IN_KEY);
        if (!activeId || (wasAdding && activeId !== id)) {
          storeGreeting(stored);
          await this.switchAccount(id);
        }
        return;
      }
      const justLoggedIn = getSessionText(JUST_LOGGED_IN_KEY) === 'true';
      if (!wasAdding && !(getAccounts().length === 0 && justLoggedIn)) return;
      const internalUser = UserStore.get();
      if (!internalUser) {
        console.error(
          LOG_PREFIX,
          'Cannot add account: internalUser not found in UserStore after initialization. Aborting account save.',
        );
        return;
      }
      removeSessionItem(JUST_LOGGED_IN_KEY);
      const record: AccountRecord = { id, user, internalUser, lastUsed: this.deps.env.now() };
      storeGreeting(record);
      await this.addAccount(record);
    } catch (error) {
      console.error(LOG_PREFIX, 'Failed to save account on login:', error);
      dropGreeting();
    }
  }

  /** Stores a freshly signed-in account and makes it this window's active one, without a reload. */
  async addAccount(record: AccountRecord): Promise<void> {
    this.deps.env.clearQueryCache();
    upsertAccount(record);
    setActiveAccountId(record.id);
    await withSdkLock(() => saveSDKSession(record.id));
    this.refreshAccounts();
  }

  updateActiveAccountInternalUser(fields: Partial<StoredServiceUser>): void {
    const activeId = getActiveAccountId();
    const account = findAccount(activeId);
    if (!activeId || !account) return;
    updateAccount(activeId, {
      internalUser: { ...account.internalUser, ...fields } as StoredServiceUser,
    });
  }

  async switchAccount(id: string): Promise<void> {
    const { store, env } = this.deps;
    if (store.getState().isSwitchingAccount) return;
    store.setState({ isSwitchingAccount: true, switchError: null });
    try {
      const target = findAccount(id);
      if (!target) throw new Error(`No stored account ${id}`);
      const currentId = getActiveAccountId();
      await withSdkLock(async () => {
        if (currentId) await saveSDKSession(currentId);
        // A fresh sign-in of the target itself is newer than its parked copy: keep it.
        await saveSDKSession(id);
        await restoreSDKSession(id);
      });
      setActiveAccountId(id);
      updateAccount(id, { lastUsed: env.now() });
      if (target.internalUser) UserStore.set(target.internalUser);
      env.clearQueryCache();
      env.reload('/');
    } catch (error) {
      store.setState({
        isSwitchingAccount: false,
        switchError: error instanceof Error ? error : new Error(String(error)),
      });
      throw error;
    }
  }

  /** Switches from a screen: greets the target after the reload, logs and forgets on failure. */
  async switchToAccount(id: string): Promise<void> {
    const target = findAccount(id);
    if (target) storeGreeting(target);
    try {
      await this.switchAccount(id);
    } catch (error) {
      console.error(LOG_PREFIX, 'Failed to switch account:', error);
      dropGreeting();
    }
  }

  async removeAccount(id: string): Promise<void> {
    const record = findAccount(id);
    const wasActive = getActiveAccountId() === id;
    removeWorkspaceIdOf(record);
    deleteAccount(id);
    clearActiveAccountId(id);
    await removeSDKSession(id);
    const next = mostRecentlyUsed(getAccounts());
    if (!next) {
      await this.logout();
      return;
    }
    if (wasActive) await this.switchToAccount(next.id);
    else this.refreshAccounts();
  }

  /** "Log out": only the active profile when there are several, everything when it is the last. */
  async logoutActiveAccount(): Promise<void> {
    const activeId = getActiveAccountId();
    if (activeId && getAccounts().length > 1) await this.removeAccount(activeId);
    else await this.logout();
  }

  /** On focus: another window may have removed this window's account, or every account. */
  async onWindowFocus(): Promise<void> {
    this.refreshAccounts();
    const accounts = getAccounts();
    const activeId = getActiveAccountId();
    if (accounts.length > 0) {
      if (activeId && accounts.some((account) => account.id === activeId)) return;
      const next = mostRecentlyUsed(accounts);
      if (!next) return;
      setActiveAccountId(next.id);
      this.deps.env.reload('/');
    } else if (activeId) {
      await this.logout();
    }
  }
}
