import type { AccountRecord } from '../auth/accounts';
import { AccountsStore } from '../auth/accounts';
import type { StoredServiceUser } from '../stores/namedStores';
import { AccountLifecycle } from './accountLifecycle';
import { SessionInitializer, type RestoreOutcome } from './sessionInitialization';
import type { AuthClientLike, SessionDeps, SessionEnvironment } from './sessionEnvironment';
import { CONNECTIONS, startSignIn, type LoginOptions } from './signInRedirect';
import { SignOut } from './signOut';
import type { SessionStore } from './sessionStore';
import { TokenGetter, type TokenFailureKind } from './tokenGetter';

/**
 * The session of one window: what screens and start-up call. Each concern lives in its own part
 * (token, set-up, accounts, sign-out); this class only wires them together and follows the
 * stored account list, which other windows may change.
 */
export class SessionService {
  private readonly tokens: TokenGetter;
  private readonly accounts: AccountLifecycle;
  private readonly signOut: SignOut;
  private readonly initializer: SessionInitializer;
  private readonly stopWatchingAccounts: () => void;

  constructor(
    readonly store: SessionStore,
    private readonly client: AuthClientLike,
    env: SessionEnvironment,
  ) {
    const deps: SessionDeps = { store, client, env };
    this.tokens = new TokenGetter(deps);
    this.signOut = new SignOut(deps, () => this.accounts.refreshAccounts());
    this.accounts = new AccountLifecycle(deps, () => this.signOut.logout());
    this.initializer = new SessionInitializer(deps, this.tokens, this.accounts, this.signOut);
    this.stopWatchingAccounts = AccountsStore.subscribe(() => this.accounts.refreshAccounts());
  }

  dispose(): void {
    this.stopWatchingAccounts();
  }

  // Loading and setting up
  load(callbackUrl?: string): Promise<string | undefined> {
    return this.initializer.load(callbackUrl);
  }
  maybeInitialize(): Promise<boolean> | undefined {
    return this.initializer.maybeInitialize();
  }
  onNetworkRestored(): void {
    this.initializer.onNetworkRestored();
  }
  initializeAuth(options?: { keepScreen?: boolean }): Promise<boolean> {
    return this.initializer.initializeAuth(options);
  }
  restoreDeletedAccount(options?: { alreadyRestored?: boolean }): Promise<RestoreOutcome> {
    return this.initializer.restoreDeletedAccount(options);
  }

  // Signing in
  login(options?: LoginOptions): Promise<void> {
    return startSignIn(this.client, options);
  }
  loginWithGoogle(returnTo?: string): Promise<void> {
    return this.login({ returnTo, connection: CONNECTIONS.google });
  }
  loginWithApple(returnTo?: string): Promise<void> {
    return this.login({ returnTo, connection: CONNECTIONS.apple });
  }
  loginWithEmail(email: string, returnTo?: string): Promise<void> {
    return this.login({ returnTo, connection: CONNECTIONS.email, loginHint: email });
  }

  // Tokens
  get getAccessToken(): () => Promise<string | undefined> {
    return this.tokens.getAccessToken;
  }
  get forceRefreshToken(): () => Promise<string | undefined> {
    return this.tokens.forceRefreshToken;
  }
  handleTokenFailure(kind: TokenFailureKind): Promise<void> {
    return this.tokens.handleTokenFailure(kind);
  }

  // Accounts
  refreshAccounts(): void {
    this.accounts.refreshAccounts();
  }
  addAccount(record: AccountRecord): Promise<void> {
    return this.accounts.addAccount(record);
  }
  updateActiveAccountInternalUser(fields: Partial<StoredServiceUser>): void {
    this.accounts.updateActiveAccountInternalUser(fields);
  }
  switchAccount(id: string): Promise<void> {
    return this.accounts.switchAccount(id);
  }
  switchToAccount(id: string): Promise<void> {
    return this.accounts.switchToAccount(id);
  }
  removeAccount(id: string): Promise<void> {
    return this.accounts.removeAccount(id);
  }
  logoutActiveAccount(): Promise<void> {
    return this.accounts.logoutActiveAccount();
  }
  onWindowFocus(): Promise<void> {
    return this.accounts.onWindowFocus();
  }

  // Signing out
  logout(): Promise<void> {
    return this.signOut.logout();
  }
  providerLogout(): Promise<void> {
    return this.signOut.providerLogout();
  }
  clearSessionAndForget(): Promise<void> {
    return this.signOut.clearSessionAndForget();
  }
}
