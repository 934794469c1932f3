import { isFetchError } from '../api/FetchError';
import {
  clearSessionHooks,
  setAccessTokenGetter,
  setForceRefreshHandler,
  setLogoutHandler,
} from '../api/sessionHooks';
import { getAccountIdFromUser, type ProviderUser } from '../auth/accountId';
import {
  AccountsStore,
  accountDisplay,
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
  APPLE_CONNECTION,
  AUTH0_SCOPES,
  EMAIL_CONNECTION,
  GOOGLE_CONNECTION,
} from '../auth/authConfig';
import {
  AccountDeletedError,
  LegacyUserIdError,
  isNetworkFailure,
  withTokenTimeout,
} from '../auth/errors';
import { PROVIDER_CACHE_PREFIX } from '../auth/EncryptedCache';
import { runPreLogoutCleanups } from '../auth/preLogoutCleanups';
import { listProtectedKeys } from '../auth/protectedStorage';
import { safeReturnTo } from '../auth/safeReturnTo';
import {
  clearProviderCache,
  removeAllSDKSessions,
  removeSDKSession,
  restoreSDKSession,
  saveSDKSession,
  withSDKSession,
  withSdkLock,
} from '../auth/sdkSession';
import { restoreUser, upsertUser } from '../auth/userApi';
import {
  getSessionText,
  removeSessionItem,
  removeSharedItem,
  setSessionItem,
  setSessionText,
} from '../stores/directAccess';
import { ActiveWorkspaceIdStore, UserStore, type StoredServiceUser } from '../stores/namedStores';
import { removeText } from '../stores/storageBackends';
import {
  ACCOUNT_SWITCH_TOAST_KEY,
  ACTIVE_WORKSPACE_ID_KEY,
  ADD_ACCOUNT_IN_PROGRESS_KEY,
  JUST_LOGGED_IN_KEY,
  MULTI_ACCOUNTS_KEY,
} from '../stores/storeKeys';
import type { SessionStore } from './sessionStore';

const LOG_PREFIX = '[Auth]';
const CALLBACK_KEYS = ['code', 'state', 'iss', 'error', 'error_description'];
const ACCOUNT_DELETED_CODE = 'ACCOUNT_DELETED';

export interface AuthAppState {
  returnTo?: string;
}

/** The part of the identity provider's client this service uses. */
export interface AuthClientLike {
  getUser(): Promise<ProviderUser | undefined>;
  getTokenSilently(options?: {
    cacheMode?: 'on' | 'off' | 'cache-only';
    authorizationParams?: { audience?: string; scope?: string };
  }): Promise<string | undefined>;
  loginWithRedirect(options: {
    authorizationParams?: Record<string, string | undefined>;
    appState?: AuthAppState;
  }): Promise<void>;
  handleRedirectCallback(url?: string): Promise<{ appState?: AuthAppState }>;
  logout(options?: { logoutParams?: { returnTo?: string } }): Promise<void>;
}

/** What the service needs from the page; tests pass fakes. */
export interface SessionEnvironment {
  domain: string;
  audience: string;
  /** The page's origin: where sign-out returns to. */
  origin: string;
  /** Loads the client afresh at `path` (an account change rebuilds everything). */
  reload(path: string): void;
  isOnline(): boolean;
  now(): number;
  /** Cancels running queries and empties the window's query cache. */
  clearQueryCache(): void;
  /** Removes the persisted query cache too (sign-out). */
  purgePersistedQueryCache(): void;
}

export interface LoginOptions {
  returnTo?: string;
  addAccount?: boolean;
  connection?: string;
  loginHint?: string;
}

export type TokenFailureKind = 'network' | 'other';

interface GreetingRecord {
  name: string;
  email: string;
  picture: string | undefined;
}

function isAddInProgress(): boolean {
  return getSessionText(ADD_ACCOUNT_IN_PROGRESS_KEY) === 'true';
}

function clearAddFlag(): void {
  removeSessionItem(ADD_ACCOUNT_IN_PROGRESS_KEY);
}

function storeGreeting(record: Pick<AccountRecord, 'user' | 'internalUser'>): void {
  const { name, email, picture } = accountDisplay(record);
  setSessionItem(ACCOUNT_SWITCH_TOAST_KEY, { name, email, picture } satisfies GreetingRecord);
}

function dropGreeting(): void {
  removeSessionItem(ACCOUNT_SWITCH_TOAST_KEY);
}

function removeWorkspaceIdOf(record: AccountRecord | undefined): void {
  const userId = record?.internalUser?.id;
  if (userId) removeText('local', `${userId}:${ACTIVE_WORKSPACE_ID_KEY}`);
}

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

/** The callback query of the identity provider, when the page was opened with one. */
export function isAuthCallback(search: string): boolean {
  const params = new URLSearchParams(search);
  return params.has('state') && (params.has('code') || params.has('error'));
}

export function stripCallbackKeys(url: URL): string {
  for (const key of CALLBACK_KEYS) url.searchParams.delete(key);
  const query = url.searchParams.toString();
  return url.pathname + (query ? `?${query}` : '') + url.hash;
}

/**
 * Sign-in, the token getter and the account list of one window. Every operation reads and writes
 * the shared storage directly, so several windows stay consistent without talking to each other.
 */
export class SessionService {
  private pendingToken: Promise<string | undefined> | undefined;
  private initializing = false;
  private initializedSub: string | undefined;
  private readonly stopWatchingAccounts: () => void;

  constructor(
    readonly store: SessionStore,
    private readonly client: AuthClientLike,
    private readonly env: SessionEnvironment,
  ) {
    this.stopWatchingAccounts = AccountsStore.subscribe(() => this.refreshAccounts());
  }

  dispose(): void {
    this.stopWatchingAccounts();
  }

  private get user(): ProviderUser | null {
    return this.store.getState().user;
  }

  private silentOptions(cacheMode: 'on' | 'off' = 'on') {
    return { cacheMode, authorizationParams: { audience: this.env.audience, scope: AUTH0_SCOPES } };
  }

  refreshAccounts(): void {
    this.store.setState({ accounts: getAccounts(), activeAccountId: getActiveAccountId() });
  }

  // ---- Loading the provider (B, C4) -----------------------------------------------------------

  /**
   * Settles the provider: completes a sign-in callback when the page was opened with one, then
   * reads the cached user. Resolves to where the window should go after a callback, if anywhere.
   */
  async load(callbackUrl?: string): Promise<string | undefined> {
    let returnTo: string | undefined;
    let error: Error | null = null;
    if (callbackUrl) {
      try {
        const result = await this.client.handleRedirectCallback(callbackUrl);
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
        user = await this.client.getUser();
      }
    } catch (readError) {
      console.warn(LOG_PREFIX, 'The stored session could not be read:', readError);
    }
    this.refreshAccounts();
    this.store.setState({ user: user ?? null, isAuthenticated: !!user, isLoading: false, error });
    if (user) void this.maybeInitialize();
    return returnTo;
  }

  // ---- Starting a redirect (C) ----------------------------------------------------------------

  async login({ returnTo, addAccount = false, connection, loginHint }: LoginOptions = {}) {
    setSessionText(JUST_LOGGED_IN_KEY, 'true');
    try {
      if (addAccount) {
        setSessionText(ADD_ACCOUNT_IN_PROGRESS_KEY, 'true');
        const activeId = getActiveAccountId();
        if (activeId) await withSdkLock(() => saveSDKSession(activeId));
      }
      const authorizationParams: Record<string, string | undefined> = {};
      if (addAccount) authorizationParams.prompt = 'login';
      if (connection) authorizationParams.connection = connection;
      if (loginHint) authorizationParams.login_hint = loginHint;
      await this.client.loginWithRedirect({
        authorizationParams,
        ...(returnTo ? { appState: { returnTo: safeReturnTo(returnTo) } } : {}),
      });
    } catch (error) {
      removeSessionItem(JUST_LOGGED_IN_KEY);
      clearAddFlag();
      throw error;
    }
  }

  loginWithGoogle(returnTo?: string): Promise<void> {
    return this.login({ returnTo, connection: GOOGLE_CONNECTION });
  }

  loginWithApple(returnTo?: string): Promise<void> {
    return this.login({ returnTo, connection: APPLE_CONNECTION });
  }

  loginWithEmail(email: string, returnTo?: string): Promise<void> {
    return this.login({ returnTo, connection: EMAIL_CONNECTION, loginHint: email });
  }

  // ---- Token getter (D) -----------------------------------------------------------------------

  /** The current access token; concurrent callers share one request. */
  readonly getAccessToken = (): Promise<string | undefined> => {
    this.pendingToken ??= this.fetchToken().finally(() => {
      this.pendingToken = undefined;
    });
    return this.pendingToken;
  };

  private async fetchToken(): Promise<string | undefined> {
    // Signed out: there is nothing to refresh, and treating it as a failure would remove accounts.
    const user = this.user;
    if (!user) return undefined;
    const userId = getAccountIdFromUser(user, this.env.domain);
    const activeId = getActiveAccountId();
    try {
      if (!activeId || (isAddInProgress() && userId !== activeId)) {
        const token = await withTokenTimeout(this.client.getTokenSilently(this.silentOptions()));
        if (!token) throw new Error('No token returned for new account');
        if (userId) await withSdkLock(() => saveSDKSession(userId));
        return token;
      }
      return await withSDKSession(activeId, () =>
        withTokenTimeout(this.client.getTokenSilently(this.silentOptions())),
      );
    } catch (error) {
      console.error(LOG_PREFIX, 'Failed to get access token:', error);
      await this.handleTokenFailure(isNetworkFailure(error) ? 'network' : 'other');
      return undefined;
    }
  }

  readonly forceRefreshToken = async (): Promise<string | undefined> => {
    const activeId = getActiveAccountId();
    try {
      const request = () =>
        withTokenTimeout(this.client.getTokenSilently(this.silentOptions('off')));
      return await (activeId ? withSDKSession(activeId, request) : request());
    } catch (error) {
      console.error(LOG_PREFIX, 'Force-refresh token failed:', error);
      await this.handleTokenFailure(isNetworkFailure(error) ? 'network' : 'other');
      return undefined;
    }
  };

  // ---- Token failures (E) ---------------------------------------------------------------------

  async handleTokenFailure(kind: TokenFailureKind): Promise<void> {
    if (kind === 'network' || !this.env.isOnline()) return;
    await this.removeFailedAccountAndFallback();
  }

  async removeFailedAccountAndFallback(): Promise<void> {
    const failedId = getActiveAccountId();
    if (failedId) {
      removeWorkspaceIdOf(findAccount(failedId));
      deleteAccount(failedId);
      clearActiveAccountId(failedId);
      await removeSDKSession(failedId);
    }
    const next = mostRecentlyUsed(getAccounts());
    if (next) {
      setActiveAccountId(next.id);
      this.env.reload('/');
      return;
    }
    await withSdkLock(async () => {
      await clearProviderCache();
      await removeAllSDKSessions();
    });
    this.env.reload('/');
  }

  // ---- Initialisation after sign-in (F) -------------------------------------------------------

  /** Starts initialisation when it is due: a user, not initialised, not already running. */
  maybeInitialize(): Promise<boolean> | undefined {
    const { user, isInitialized, isLoading } = this.store.getState();
    if (!user || isInitialized || isLoading || this.initializing) return undefined;
    if (user.sub !== undefined && this.initializedSub === user.sub) return undefined;
    return this.initializeAuth();
  }

  /** Called when the network returns: a window stuck on the network error tries again. */
  onNetworkRestored(): void {
    if (this.store.getState().isInitialized) return;
    this.initializedSub = undefined;
    void this.maybeInitialize();
  }

  /**
   * `keepScreen` leaves the current screen up while it runs (the account-deleted screen retrying
   * after a restore keeps its own progress and messages).
   */
  async initializeAuth({ keepScreen = false }: { keepScreen?: boolean } = {}): Promise<boolean> {
    this.initializing = true;
    this.initializedSub = this.user?.sub;
    if (!keepScreen) {
      this.store.setState({ isInitialized: false, isAccountDeleted: false, networkError: null });
    }
    try {
      const token = await this.getAccessToken();
      if (!token) {
        clearAddFlag();
        return false;
      }
      setAccessTokenGetter(this.getAccessToken);
      setLogoutHandler(() => this.providerLogout());
      setForceRefreshHandler(this.forceRefreshToken);
      await this.loadServiceUser();
      this.store.setState({ isInitialized: true, isAccountDeleted: false, networkError: null });
      await this.saveAccountAfterLogin();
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
    const userId = getAccountIdFromUser(this.user, this.env.domain);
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
    if (error instanceof LegacyUserIdError) {
      console.warn(LOG_PREFIX, 'Forcing logout due to legacy user ID migration');
      clearAddFlag();
      await this.providerLogout();
    } else if (error instanceof AccountDeletedError) {
      console.warn(LOG_PREFIX, 'Account has been deleted');
      this.store.setState({ isAccountDeleted: true, isInitialized: true });
    } else if (isUnreachableService(error)) {
      console.error(LOG_PREFIX, 'Cannot connect to API server:', error);
      clearAddFlag();
      this.store.setState({
        networkError: error instanceof Error ? error : new Error(String(error)),
      });
    } else {
      console.error(LOG_PREFIX, 'Failed to initialize auth after login:', error);
      clearAddFlag();
      await this.providerLogout();
    }
    return false;
  }

  // ---- Saving the account (G) -----------------------------------------------------------------

  async saveAccountAfterLogin(): Promise<void> {
    const { user, isInitialized, isLoading, isSwitchingAccount } = this.store.getState();
    if (!user || !isInitialized || isLoading || isSwitchingAccount) return;
    const wasAdding = isAddInProgress();
    if (wasAdding) clearAddFlag();
    const id = getAccountIdFromUser(user, this.env.domain);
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
      const record: AccountRecord = { id, user, internalUser, lastUsed: this.env.now() };
      storeGreeting(record);
      await this.addAccount(record);
    } catch (error) {
      console.error(LOG_PREFIX, 'Failed to save account on login:', error);
      dropGreeting();
    }
  }

  /** Stores a freshly signed-in account and makes it this window's active one, without a reload. */
  async addAccount(record: AccountRecord): Promise<void> {
    this.env.clearQueryCache();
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

  // ---- Signing out (H) ------------------------------------------------------------------------

  async logout(): Promise<void> {
    this.env.purgePersistedQueryCache();
    this.env.clearQueryCache();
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
      this.env.clearQueryCache();
      clearSessionHooks();
      await this.client.logout({ logoutParams: { returnTo: this.env.origin } });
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
    const id = getAccountIdFromUser(this.user, this.env.domain);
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
      this.store.setState({ user: null, isAuthenticated: false, error: null, networkError: null });
      this.refreshAccounts();
    }
    try {
      await this.client.logout({ logoutParams: { returnTo: this.env.origin } });
    } catch (error) {
      console.error(LOG_PREFIX, 'Logout failed:', error);
    }
  }

  // ---- Switching (I) --------------------------------------------------------------------------

  async switchAccount(id: string): Promise<void> {
    if (this.store.getState().isSwitchingAccount) return;
    this.store.setState({ isSwitchingAccount: true, switchError: null });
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
      updateAccount(id, { lastUsed: this.env.now() });
      if (target.internalUser) UserStore.set(target.internalUser);
      this.env.clearQueryCache();
      this.env.reload('/');
    } catch (error) {
      this.store.setState({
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

  // ---- Removing (J) and the focus check (K) ---------------------------------------------------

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

  async onWindowFocus(): Promise<void> {
    this.refreshAccounts();
    const accounts = getAccounts();
    const activeId = getActiveAccountId();
    if (accounts.length > 0) {
      if (activeId && accounts.some((account) => account.id === activeId)) return;
      const next = mostRecentlyUsed(accounts);
      if (!next) return;
      setActiveAccountId(next.id);
      this.env.reload('/');
    } else if (activeId) {
      await this.logout();
    }
  }

  // ---- The account-deleted screen (M) ---------------------------------------------------------

  /**
   * Restores the deleted account, initialises again and copies the service user into the record.
   * `alreadyRestored` skips the restore request when an earlier one succeeded and only the sign-in
   * after it failed.
   */
  async restoreDeletedAccount({ alreadyRestored = false }: { alreadyRestored?: boolean } = {}) {
    if (!alreadyRestored) {
      try {
        await restoreUser();
      } catch (error) {
        console.error(LOG_PREFIX, 'Failed to restore account:', error);
        return 'restore-failed' as const;
      }
    }
    this.initializedSub = undefined;
    const ok = await this.initializeAuth({ keepScreen: true });
    if (!ok) return 'sign-in-failed' as const;
    const serviceUser = UserStore.get();
    const activeId = getActiveAccountId();
    if (serviceUser && activeId) updateAccount(activeId, { internalUser: serviceUser });
    return 'restored' as const;
  }
}

/** Reads and removes the greeting stored for after an account change. */
export function takeAccountSwitchGreeting(): GreetingRecord | undefined {
  const text = getSessionText(ACCOUNT_SWITCH_TOAST_KEY);
  if (text === null) return undefined;
  removeSessionItem(ACCOUNT_SWITCH_TOAST_KEY);
  try {
    const value = JSON.parse(text) as Partial<GreetingRecord> | null;
    if (!value || typeof value.name !== 'string') return undefined;
    return { name: value.name, email: value.email ?? '', picture: value.picture };
  } catch {
    return undefined;
  }
}
