import { isFetchError } from '../api/FetchError';
import {
  setAccessTokenGetter,
  setForceRefreshHandler,
  setLogoutHandler,
} from '../api/sessionHooks';
import { getAccountIdFromUser, type ProviderUser } from '../auth/accountId';
import { findAccount, getActiveAccountId, updateAccount } from '../auth/accounts';
import { AccountDeletedError, LegacyUserIdError, isNetworkFailure } from '../auth/errors';
import { PROVIDER_CACHE_PREFIX } from '../auth/EncryptedCache';
import { listProtectedKeys, protectedWritesSettled } from '../auth/protectedStorage';
import { safeReturnTo } from '../auth/safeReturnTo';
import { restoreUser, upsertUser } from '../auth/userApi';
import { removeSessionItem } from '../stores/directAccess';
import { UserStore, type StoredServiceUser } from '../stores/namedStores';
import { trackWrite } from '../stores/pendingWrites';
import { JUST_LOGGED_IN_KEY } from '../stores/storeKeys';
import type { AccountLifecycle } from './accountLifecycle';
import { clearAddFlag, isAddInProgress } from './sessionFlags';
import { LOG_PREFIX, type SessionDeps } from './sessionEnvironment';
import type { SignOut } from './signOut';
import type { TokenGetter } from './tokenGetter';

const ACCOUNT_DELETED_CODE = 'ACCOUNT_DELETED';

export type RestoreOutcome = 'restored' | 'restore-failed' | 'sign-in-failed';

function isLegacyUserId(user: StoredServiceUser | undefined): boolean {
  const id: unknown = user?.id;
  return (typeof id === 'string' && /^\d+$/.test(id)) || typeof id === 'number';
}

function isUnreachableService(error: unknown): boolean {
  if (isFetchError(error)) {
    return error.isNetworkError || error.message.startsWith('Invalid JSON response');
  }
  return isNetworkFailure(error);
}

/**
 * Settling the provider when the page loads, and setting the session up once a user is present:
 * a token, the API client's hooks, the service user and the stored account, all before the
 * signed-in area opens. Also restores a deleted account and sets the session up again after it.
 */
export class SessionInitializer {
  private initializing = false;
  private initializedSub: string | undefined;

  constructor(
    private readonly deps: SessionDeps,
    private readonly tokens: TokenGetter,
    private readonly accounts: AccountLifecycle,
    private readonly signOut: SignOut,
  ) {}

  private get user(): ProviderUser | null {
    return this.deps.store.getState().user;
  }

  /**
   * Settles the provider: completes a sign-in callback when the page was opened with one, then
   * reads the cached user. Resolves to where the window should go after a callback, if anywhere.
   */
  async load(callbackUrl?: string): Promise<string | undefined> {
    const { client, store } = this.deps;
    let returnTo: string | undefined;
    let error: Error | null = null;
    if (callbackUrl) {
      try {
        const result = await client.handleRedirectCallback(callbackUrl);
        returnTo = safeReturnTo(result.appState?.returnTo);
      } catch (callbackError) {
        console.error(LOG_PREFIX, 'Sign-in callback failed:', callbackError);
        error = callbackError instanceof Error ? callbackError : new Error(String(callbackError));
        removeSessionItem(JUST_LOGGED_IN_KEY);
        clearAddFlag();
      }
    }
    let user: ProviderUser | undefined;
    try {
      // An empty cache holds no user; the provider's library need not even be loaded for that.
      if (callbackUrl || listProtectedKeys(PROVIDER_CACHE_PREFIX).length > 0) {
        user = await client.getUser();
      }
    } catch (readError) {
      console.warn(LOG_PREFIX, 'The stored session could not be read:', readError);
    }
    this.accounts.refreshAccounts();
    store.setState({ user: user ?? null, isAuthenticated: !!user, isLoading: false, error });
    if (user) void this.maybeInitialize();
    return returnTo;
  }

  /** Starts initialisation when it is due: a user, not initialised, not already running. */
  maybeInitialize(): Promise<boolean> | undefined {
    const { user, isInitialized, isLoading } = this.deps.store.getState();
    if (!user || isInitialized || isLoading || this.initializing) return undefined;
    if (user.sub !== undefined && this.initializedSub === user.sub) return undefined;
    return this.initializeAuth();
  }

  /** Called when the network returns: a window stuck on the network error tries again. */
  onNetworkRestored(): void {
    if (this.deps.store.getState().isInitialized) return;
    this.initializedSub = undefined;
    void this.maybeInitialize();
  }

  /**
   * Sets the session up for the provider's user. The area opens only once the account is saved
   * and everything sealed for it is in storage: a window closed or reloaded the moment the area
   * shows must come back signed in. A quit waits for this (within the shell's limit).
   *
   * `keepScreen` leaves the current screen up while it runs (the account-deleted screen retrying
   * after a restore keeps its own progress and messages).
   */
  initializeAuth({ keepScreen = false }: { keepScreen?: boolean } = {}): Promise<boolean> {
    return trackWrite(this.initialize(keepScreen));
  }

  private async initialize(keepScreen: boolean): Promise<boolean> {
    const { store } = this.deps;
    this.initializing = true;
    this.initializedSub = this.user?.sub;
    if (!keepScreen) {
      store.setState({ isInitialized: false, isAccountDeleted: false, networkError: null });
    }
    try {
      const token = await this.tokens.getAccessToken();
      if (!token) {
        clearAddFlag();
        return false;
      }
      setAccessTokenGetter(this.tokens.getAccessToken);
      setLogoutHandler(() => this.signOut.providerLogout());
      setForceRefreshHandler(this.tokens.forceRefreshToken);
      await this.loadServiceUser();
      const user = this.user;
      if (user) await this.accounts.saveAccountAfterLogin(user);
      await protectedWritesSettled();
      store.setState({ isInitialized: true, isAccountDeleted: false, networkError: null });
      return true;
    } catch (error) {
      return this.settleFailedInitialization(error);
    } finally {
      this.initializing = false;
    }
  }

  private async loadServiceUser(): Promise<void> {
    if (isLegacyUserId(UserStore.get())) {
      console.warn(LOG_PREFIX, 'Detected legacy BigInt user ID, forcing logout for migration');
      UserStore.remove();
      throw new LegacyUserIdError();
    }
    const userId = getAccountIdFromUser(this.user, this.deps.env.domain);
    const activeId = getActiveAccountId();
    try {
      if (!userId || !activeId || userId === activeId) {
        const serviceUser = await this.upsertServiceUser();
        if (activeId) updateAccount(activeId, { internalUser: serviceUser });
      } else if (isAddInProgress()) {
        await this.upsertServiceUser();
      } else {
        const saved = findAccount(activeId)?.internalUser;
        if (saved) UserStore.set(saved);
      }
    } catch (error) {
      if (isFetchError(error) && error.code === ACCOUNT_DELETED_CODE) {
        throw new AccountDeletedError({ cause: error });
      }
      console.error(LOG_PREFIX, 'Error upserting user:', error);
      throw error;
    }
  }

  private async upsertServiceUser(): Promise<StoredServiceUser> {
    const answer = await upsertUser();
    if (!answer?.user) throw new Error('User not found');
    UserStore.set(answer.user);
    return answer.user;
  }

  private async settleFailedInitialization(error: unknown): Promise<boolean> {
    const { store } = this.deps;
    if (error instanceof LegacyUserIdError) {
      console.warn(LOG_PREFIX, 'Forcing logout due to legacy user ID migration');
      clearAddFlag();
      await this.signOut.providerLogout();
    } else if (error instanceof AccountDeletedError) {
      console.warn(LOG_PREFIX, 'Account has been deleted');
      store.setState({ isAccountDeleted: true, isInitialized: true });
    } else if (isUnreachableService(error)) {
      console.error(LOG_PREFIX, 'Cannot connect to API server:', error);
      clearAddFlag();
      store.setState({
        networkError: error instanceof Error ? error : new Error(String(error)),
      });
    } else {
      console.error(LOG_PREFIX, 'Failed to initialize auth after login:', error);
      clearAddFlag();
      await this.signOut.providerLogout();
    }
    return false;
  }

  /**
   * Restores the deleted account, initialises again and copies the service user into the record.
   * `alreadyRestored` skips the restore request when an earlier one succeeded and only the sign-in
   * after it failed.
   */
  async restoreDeletedAccount({
    alreadyRestored = false,
  }: { alreadyRestored?: boolean } = {}): Promise<RestoreOutcome> {
    if (!alreadyRestored) {
      try {
        await restoreUser();
      } catch (error) {
        console.error(LOG_PREFIX, 'Failed to restore account:', error);
        return 'restore-failed';
      }
    }
    this.initializedSub = undefined;
    const ok = await this.initializeAuth({ keepScreen: true });
    if (!ok) return 'sign-in-failed';
    const serviceUser = UserStore.get();
    const activeId = getActiveAccountId();
    if (serviceUser && activeId) updateAccount(activeId, { internalUser: serviceUser });
    return 'restored';
  }
}
