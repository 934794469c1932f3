import { getAccountIdFromUser } from '../auth/accountId';
import {
  clearActiveAccountId,
  deleteAccount,
  findAccount,
  getAccounts,
  getActiveAccountId,
  mostRecentlyUsed,
  setActiveAccountId,
} from '../auth/accounts';
import { AUTH0_SCOPES } from '../auth/authConfig';
import { isNetworkFailure, withTokenTimeout } from '../auth/errors';
import {
  clearProviderCache,
  removeAllSDKSessions,
  removeSDKSession,
  saveSDKSession,
  withSDKSession,
  withSdkLock,
} from '../auth/sdkSession';
import { isAddInProgress, removeWorkspaceIdOf } from './sessionFlags';
import { LOG_PREFIX, type SessionDeps } from './sessionEnvironment';

export type TokenFailureKind = 'network' | 'other';

/**
 * The access token of the window's active account, and what happens when none can be had: a
 * network failure leaves everything as it is, a refusal removes the account and falls back to
 * the most recently used other one, or to the sign-in screen.
 */
export class TokenGetter {
  private pending: Promise<string | undefined> | undefined;

  constructor(private readonly deps: SessionDeps) {}

  private silentOptions(cacheMode: 'on' | 'off' = 'on') {
    return {
      cacheMode,
      authorizationParams: { audience: this.deps.env.audience, scope: AUTH0_SCOPES },
    };
  }

  /** The current access token; concurrent callers share one request. */
  readonly getAccessToken = (): Promise<string | undefined> => {
    this.pending ??= this.fetchToken().finally(() => {
      this.pending = undefined;
    });
    return this.pending;
  };

  private async fetchToken(): Promise<string | undefined> {
    // Signed out: there is nothing to refresh, and treating it as a failure would remove accounts.
    const user = this.deps.store.getState().user;
    if (!user) return undefined;
    const userId = getAccountIdFromUser(user, this.deps.env.domain);
    const activeId = getActiveAccountId();
    const { client } = this.deps;
    try {
      // A first sign-in, or a profile being added: the provider's cache holds the new user.
      if (!activeId || (isAddInProgress() && userId !== activeId)) {
        const token = await withTokenTimeout(client.getTokenSilently(this.silentOptions()));
        if (!token) throw new Error('No token returned for new account');
        if (userId) await withSdkLock(() => saveSDKSession(userId));
        return token;
      }
      return await withSDKSession(activeId, () =>
        withTokenTimeout(client.getTokenSilently(this.silentOptions())),
      );
    } catch (error) {
      console.error(LOG_PREFIX, 'Failed to get access token:', error);
      await this.handleTokenFailure(isNetworkFailure(error) ? 'network' : 'other');
      return undefined;
    }
  }

  /** A token fetched past the provider's cache (the service refused the cached one). */
  readonly forceRefreshToken = async (): Promise<string | undefined> => {
    const activeId = getActiveAccountId();
    try {
      const request = () =>
        withTokenTimeout(this.deps.client.getTokenSilently(this.silentOptions('off')));
      return await (activeId ? withSDKSession(activeId, request) : request());
    } catch (error) {
      console.error(LOG_PREFIX, 'Force-refresh token failed:', error);
      await this.handleTokenFailure(isNetworkFailure(error) ? 'network' : 'other');
      return undefined;
    }
  };

  async handleTokenFailure(kind: TokenFailureKind): Promise<void> {
    // Offline, every request fails; the user stays signed in until the network returns.
    if (kind === 'network' || !this.deps.env.isOnline()) return;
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
      this.deps.env.reload('/');
      return;
    }
    await withSdkLock(async () => {
      await clearProviderCache();
      await removeAllSDKSessions();
    });
    this.deps.env.reload('/');
  }
}
