import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getAccessToken as registeredTokenGetter } from '../api/sessionHooks';
import { installFakeFetch, jsonResponse } from '../api/testing';
import type { ProviderUser } from '../auth/accountId';
import type { AccountRecord } from '../auth/accounts';
import { TokenTimeoutError } from '../auth/errors';
import { configureStorageKey } from '../auth/protectedStorage';
import { readCachedUserSub, saveSDKSession, snapshotKey } from '../auth/sdkSession';
import {
  FakeLocks,
  installTestStorageKey,
  seedProviderCache,
  TOKEN_ENTRY_KEY,
} from '../auth/testing';
import { installMemoryStorage, type MemoryStorage } from '../stores/testing';
import type { AuthClientLike, SessionEnvironment } from './sessionEnvironment';
import { ESessionPhase, sessionPhase } from './sessionPhase';
import { SessionService } from './sessionService';
import { createSessionStore, INITIAL_SESSION_STATE, type SessionStore } from './sessionStore';

const ISSUER = 'http://127.0.0.1:3000/';
const ALICE = `${ISSUER}|email|alice`;
const BOB = `${ISSUER}|email|bob`;
const aliceUser: ProviderUser = { sub: 'email|alice', name: 'Alice', email: 'alice@example.com' };
const bobUser: ProviderUser = { sub: 'email|bob', name: 'Bob', email: 'bob@example.com' };

function account(id: string, user: ProviderUser, lastUsed: number): AccountRecord {
  return { id, user, internalUser: { id: `svc-${user.sub}`, name: user.name }, lastUsed };
}

class FakeClient implements AuthClientLike {
  user: ProviderUser | undefined;
  getUser = vi.fn(async () => this.user);
  getTokenSilently = vi.fn(async (): Promise<string | undefined> => 'token-1');
  loginWithRedirect = vi.fn(async () => {});
  handleRedirectCallback = vi.fn(async () => ({ appState: { returnTo: '/r/1' } }));
  logout = vi.fn(async () => {});
}

let local: MemoryStorage;
let session: MemoryStorage;
let store: SessionStore;
let client: FakeClient;
let env: SessionEnvironment & {
  reload: ReturnType<typeof vi.fn<(path: string) => void>>;
  online: boolean;
};
let service: SessionService;

const accounts = (): AccountRecord[] => JSON.parse(local.getItem('multiAccounts') ?? '[]');
const activeId = () => JSON.parse(local.getItem('activeAccountId') ?? 'null') as string | null;

function storeAccounts(list: AccountRecord[], active?: string) {
  local.setItem('multiAccounts', JSON.stringify(list));
  if (active) {
    local.setItem('activeAccountId', JSON.stringify(active));
    session.setItem('session_activeAccountId', JSON.stringify(active));
  }
}

/** A window whose provider has loaded with `user`. */
async function signedInAs(user: ProviderUser | undefined) {
  client.user = user;
  if (user) await seedProviderCache(user.sub!);
  service = new SessionService(store, client, env);
  store.setState({ user: user ?? null, isAuthenticated: !!user, isLoading: false });
}

beforeEach(() => {
  ({ local, session } = installMemoryStorage());
  // No storage key: entries stay in memory, which keeps these tests free of crypto timing.
  configureStorageKey(async () => undefined);
  store = createSessionStore(INITIAL_SESSION_STATE);
  client = new FakeClient();
  env = {
    domain: 'http://127.0.0.1:3000',
    audience: 'https://api.nimbrel.local',
    origin: 'http://127.0.0.1:8081',
    reload: vi.fn<(path: string) => void>(),
    online: true,
    isOnline: () => env.online,
    now: () => 5000,
    clearQueryCache: vi.fn(),
    purgePersistedQueryCache: vi.fn(),
  };
  for (const level of ['error', 'warn'] as const) {
    vi.spyOn(console, level).mockImplementation(() => {});
  }
});

afterEach(() => {
  service?.dispose();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('the token getter', () => {
  it('shares one provider request between concurrent callers', async () => {
    storeAccounts([account(ALICE, aliceUser, 1)], ALICE);
    await signedInAs(aliceUser);
    let answer: (token: string) => void = () => {};
    client.getTokenSilently.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    const first = service.getAccessToken();
    const second = service.getAccessToken();
    await vi.waitFor(() => expect(client.getTokenSilently).toHaveBeenCalledTimes(1));
    answer('shared');
    await expect(Promise.all([first, second])).resolves.toEqual(['shared', 'shared']);
    client.getTokenSilently.mockResolvedValue('next');
    await expect(service.getAccessToken()).resolves.toBe('next');
    expect(client.getTokenSilently).toHaveBeenCalledTimes(2);
  });

  it('abandons a request after 10 s as a network failure: no account is removed', async () => {
    vi.useFakeTimers();
    storeAccounts([account(ALICE, aliceUser, 2), account(BOB, bobUser, 1)], ALICE);
    await signedInAs(aliceUser);
    client.getTokenSilently.mockImplementation(() => new Promise(() => {}));
    const token = service.getAccessToken();
    await vi.advanceTimersByTimeAsync(0);
    expect(client.getTokenSilently).toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(9_999);
    expect(console.error).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    await expect(token).resolves.toBeUndefined();
    expect(console.error).toHaveBeenCalledWith(
      '[Auth]',
      'Failed to get access token:',
      expect.any(TokenTimeoutError),
    );
    expect(accounts().map((a) => a.id)).toEqual([ALICE, BOB]);
    expect(env.reload).not.toHaveBeenCalled();
  });

  it.each([
    ['a network failure', new TypeError('Failed to fetch'), true],
    [
      'a refusal while offline',
      Object.assign(new Error('Login required'), { error: 'login_required' }),
      false,
    ],
  ])('keeps every account after %s', async (_case, failure, online) => {
    env.online = online;
    storeAccounts([account(ALICE, aliceUser, 2), account(BOB, bobUser, 1)], ALICE);
    await signedInAs(aliceUser);
    client.getTokenSilently.mockRejectedValue(failure);
    await expect(service.getAccessToken()).resolves.toBeUndefined();
    expect(accounts()).toHaveLength(2);
    expect(env.reload).not.toHaveBeenCalled();
  });

  it('drops an account the provider refuses and falls back to the most recent other', async () => {
    const carol = account(`${ISSUER}|email|carol`, { sub: 'email|carol' }, 1);
    storeAccounts([account(ALICE, aliceUser, 3), account(BOB, bobUser, 2), carol], ALICE);
    local.setItem('svc-email|alice:activeWorkspaceId', '"w1"');
    await signedInAs(aliceUser);
    await saveSDKSession(ALICE);
    client.getTokenSilently.mockRejectedValue(new Error('Unknown or invalid refresh token.'));
    await expect(service.getAccessToken()).resolves.toBeUndefined();
    expect(accounts().map((a) => a.id)).toEqual([BOB, carol.id]);
    expect(activeId()).toBe(BOB);
    expect(local.getItem('svc-email|alice:activeWorkspaceId')).toBeNull();
    expect(env.reload).toHaveBeenCalledWith('/');
  });

  it('clears the provider cache and every snapshot when the refused account was the last', async () => {
    await installTestStorageKey();
    storeAccounts([account(ALICE, aliceUser, 1)], ALICE);
    await signedInAs(aliceUser);
    await saveSDKSession(ALICE);
    document_cookie_stub();
    client.getTokenSilently.mockRejectedValue(new Error('Refresh token was revoked.'));
    await service.getAccessToken();
    expect(local.getItem(TOKEN_ENTRY_KEY)).toBeNull();
    expect(local.getItem(snapshotKey(ALICE))).toBeNull();
    expect(accounts()).toEqual([]);
    expect(cookieJar).not.toContain('auth0.nimbrel-desktop.is.authenticated');
    expect(env.reload).toHaveBeenCalledWith('/');
  });
});

let cookieJar = '';
function document_cookie_stub() {
  cookieJar = 'auth0.nimbrel-desktop.is.authenticated=true; theme=dark';
  vi.stubGlobal('document', {
    get cookie() {
      return cookieJar;
    },
    set cookie(text: string) {
      const name = text.split('=')[0];
      cookieJar = cookieJar
        .split('; ')
        .filter((part) => !part.startsWith(`${name}=`))
        .join('; ');
    },
  });
}

describe('initialisation after sign-in', () => {
  const serviceUser = { id: '0b7e-uuid', name: 'Alice A.', email: 'alice@example.com' };

  it('registers the API hooks, stores the service user and copies it into the account', async () => {
    installFakeFetch(() => jsonResponse({ success: true, user: serviceUser }));
    storeAccounts([account(ALICE, aliceUser, 1)], ALICE);
    await signedInAs(aliceUser);
    await expect(service.initializeAuth()).resolves.toBe(true);
    expect(store.getState()).toMatchObject({ isInitialized: true, isAccountDeleted: false });
    expect(JSON.parse(session.getItem('session_currentUser')!)).toEqual(serviceUser);
    expect(accounts()[0]?.internalUser).toEqual(serviceUser);
    await expect(registeredTokenGetter()?.()).resolves.toBe('token-1');
  });

  it.each([
    {
      outcome: 'a legacy numeric user id signs out',
      storedUser: { id: '12345' },
      answer: () => jsonResponse({ success: true, user: serviceUser }),
      state: { isInitialized: false, networkError: null },
      signsOut: true,
    },
    {
      outcome: 'ACCOUNT_DELETED shows the account-deleted screen',
      answer: () => jsonResponse({ error: 'Account deleted', code: 'ACCOUNT_DELETED' }, 403),
      state: { isInitialized: true, isAccountDeleted: true },
      signsOut: false,
    },
    {
      outcome: 'an unreachable service shows the network error',
      answer: () => Promise.reject(new TypeError('Failed to fetch')),
      state: { isInitialized: false, networkError: expect.any(Error) },
      signsOut: false,
    },
    {
      outcome: 'an answer that is not JSON shows the network error',
      answer: () => new Response('<html>bad gateway</html>', { status: 502 }),
      state: { isInitialized: false, networkError: expect.any(Error) },
      signsOut: false,
    },
    {
      outcome: 'any other failure signs out',
      answer: () => jsonResponse({ error: 'boom' }, 500),
      state: { isInitialized: false, networkError: null },
      signsOut: true,
    },
    {
      outcome: 'an answer without a user signs out',
      answer: () => jsonResponse({ success: false }),
      state: { isInitialized: false },
      signsOut: true,
    },
  ])('$outcome', async ({ storedUser, answer, state, signsOut }) => {
    installFakeFetch(answer);
    storeAccounts([account(ALICE, aliceUser, 1)], ALICE);
    if (storedUser) session.setItem('session_currentUser', JSON.stringify(storedUser));
    session.setItem('ADD_ACCOUNT_IN_PROGRESS', 'true');
    await signedInAs(aliceUser);
    await expect(service.initializeAuth()).resolves.toBe(false);
    expect(store.getState()).toMatchObject(state);
    expect(client.logout).toHaveBeenCalledTimes(signsOut ? 1 : 0);
    expect(local.getItem('multiAccounts') === null).toBe(signsOut);
    if (!state.isAccountDeleted) expect(session.getItem('ADD_ACCOUNT_IN_PROGRESS')).toBeNull();
  });

  it('stops without a token and leaves the accounts alone', async () => {
    storeAccounts([account(ALICE, aliceUser, 1)], ALICE);
    await signedInAs(aliceUser);
    client.getTokenSilently.mockRejectedValue(new TypeError('Failed to fetch'));
    await expect(service.initializeAuth()).resolves.toBe(false);
    expect(store.getState().isInitialized).toBe(false);
    expect(accounts()).toHaveLength(1);
  });
});

describe('saving the account after sign-in', () => {
  it('saves a first sign-in as the active account and greets it', async () => {
    installFakeFetch(() => jsonResponse({ success: true, user: { id: 'svc-a', name: 'Alice' } }));
    session.setItem('JUST_LOGGED_IN', 'true');
    await signedInAs(aliceUser);
    await service.initializeAuth();
    expect(accounts()).toEqual([
      { id: ALICE, user: aliceUser, internalUser: { id: 'svc-a', name: 'Alice' }, lastUsed: 5000 },
    ]);
    expect(activeId()).toBe(ALICE);
    expect(JSON.parse(session.getItem('ACCOUNT_SWITCH_TOAST')!)).toMatchObject({ name: 'Alice' });
    expect(session.getItem('JUST_LOGGED_IN')).toBeNull();
    expect(store.getState().activeAccountId).toBe(ALICE);
    expect(env.reload).not.toHaveBeenCalled();
  });

  it('opens the signed-in area only once the account and its tokens are stored', async () => {
    // Real sealing, as in the shell: every protected write is asynchronous.
    await installTestStorageKey();
    installFakeFetch(() => jsonResponse({ success: true, user: { id: 'svc-a', name: 'Alice' } }));
    session.setItem('JUST_LOGGED_IN', 'true');
    await signedInAs(aliceUser);
    const storedWhenOpened: unknown[] = [];
    store.subscribe(() => {
      if (sessionPhase(store.getState()) !== ESessionPhase.SignedIn) return;
      storedWhenOpened.push({
        accounts: accounts().map((a) => a.id),
        active: activeId(),
        snapshot: local.getItem(snapshotKey(ALICE)) !== null,
      });
    });
    await expect(service.initializeAuth()).resolves.toBe(true);
    expect(storedWhenOpened[0]).toEqual({ accounts: [ALICE], active: ALICE, snapshot: true });
  });

  it('makes an already stored account active when it is signed in again as an added profile', async () => {
    installFakeFetch(() => jsonResponse({ success: true, user: { id: 'svc-b', name: 'Bob' } }));
    storeAccounts([account(ALICE, aliceUser, 2), account(BOB, bobUser, 1)], ALICE);
    session.setItem('ADD_ACCOUNT_IN_PROGRESS', 'true');
    session.setItem('JUST_LOGGED_IN', 'true');
    await signedInAs(bobUser);
    await service.initializeAuth();
    expect(activeId()).toBe(BOB);
    expect(JSON.parse(session.getItem('ACCOUNT_SWITCH_TOAST')!)).toMatchObject({ name: 'Bob' });
    expect(session.getItem('ADD_ACCOUNT_IN_PROGRESS')).toBeNull();
    expect(env.reload).toHaveBeenCalledWith('/');
  });

  it('does not save an unknown account that nobody asked to add', async () => {
    installFakeFetch(() => jsonResponse({ success: true, user: { id: 'svc-b' } }));
    storeAccounts([account(ALICE, aliceUser, 1)]);
    await signedInAs(bobUser);
    await service.initializeAuth();
    expect(accounts().map((a) => a.id)).toEqual([ALICE]);
  });
});

describe('switching, removing and the focus check', () => {
  it('parks the current account, brings the target in under the lock and reloads', async () => {
    const locks = new FakeLocks();
    vi.stubGlobal('navigator', { locks });
    await installTestStorageKey();
    storeAccounts([account(ALICE, aliceUser, 2), account(BOB, bobUser, 1)], ALICE);
    await seedProviderCache('email|bob', 'bob-token');
    await saveSDKSession(BOB);
    await signedInAs(aliceUser);

    await service.switchAccount(BOB);

    expect(locks.requests).toContain('nimbrel_sdk_session');
    expect(await readCachedUserSub()).toBe('email|bob');
    expect(local.getItem(snapshotKey(ALICE))).not.toBeNull();
    expect(activeId()).toBe(BOB);
    expect(JSON.parse(session.getItem('session_activeAccountId')!)).toBe(BOB);
    expect(accounts().find((a) => a.id === BOB)?.lastUsed).toBe(5000);
    expect(JSON.parse(session.getItem('session_currentUser')!).id).toBe('svc-email|bob');
    expect(env.clearQueryCache).toHaveBeenCalled();
    expect(env.reload).toHaveBeenCalledWith('/');
  });

  it('records a failed switch and lets the next one run', async () => {
    storeAccounts([account(ALICE, aliceUser, 1)], ALICE);
    await signedInAs(aliceUser);
    await expect(service.switchAccount('no-such-account')).rejects.toThrow();
    expect(store.getState()).toMatchObject({
      isSwitchingAccount: false,
      switchError: expect.any(Error),
    });
  });

  it('signs out of everything when the last account is removed', async () => {
    storeAccounts([account(ALICE, aliceUser, 1)], ALICE);
    await signedInAs(aliceUser);
    await service.removeAccount(ALICE);
    expect(local.getItem('multiAccounts')).toBeNull();
    expect(local.getItem('activeAccountId')).toBeNull();
    expect(client.logout).toHaveBeenCalledWith({ logoutParams: { returnTo: env.origin } });
  });

  it('removes a profile that is not active without leaving the current one', async () => {
    storeAccounts([account(ALICE, aliceUser, 2), account(BOB, bobUser, 1)], ALICE);
    await signedInAs(aliceUser);
    await service.removeAccount(BOB);
    expect(accounts().map((a) => a.id)).toEqual([ALICE]);
    expect(env.reload).not.toHaveBeenCalled();
    expect(client.logout).not.toHaveBeenCalled();
  });

  it.each([
    ['the active account vanished', [account(BOB, bobUser, 1)], ALICE, BOB, false],
    ['every account is gone', [], ALICE, null, true],
    ['all is consistent', [account(ALICE, aliceUser, 1)], ALICE, ALICE, false],
  ] as const)('on focus, when %s', async (_case, list, active, expectedActive, signsOut) => {
    await signedInAs(aliceUser);
    storeAccounts([...list]);
    local.setItem('activeAccountId', JSON.stringify(active));
    session.setItem('session_activeAccountId', JSON.stringify(active));
    await service.onWindowFocus();
    expect(activeId()).toBe(expectedActive);
    expect(client.logout).toHaveBeenCalledTimes(signsOut ? 1 : 0);
    expect(env.reload).toHaveBeenCalledTimes(expectedActive === BOB ? 1 : 0);
  });

  it('"Back to login" drops the cached account, empties the caches and ends the provider session', async () => {
    await installTestStorageKey();
    storeAccounts([account(ALICE, aliceUser, 2), account(BOB, bobUser, 1)], ALICE);
    await signedInAs(aliceUser);
    await saveSDKSession(ALICE);
    store.setState({ error: new Error('invalid_state') });
    await service.clearSessionAndForget();
    expect(accounts().map((a) => a.id)).toEqual([BOB]);
    expect(activeId()).toBeNull();
    expect(local.getItem(TOKEN_ENTRY_KEY)).toBeNull();
    expect(local.getItem(snapshotKey(ALICE))).toBeNull();
    expect(client.logout).toHaveBeenCalledWith({ logoutParams: { returnTo: env.origin } });
    expect(store.getState()).toMatchObject({ user: null, isAuthenticated: false, error: null });
  });

  it('runs every pre-logout operation before the provider sign-out, once', async () => {
    const { addPreLogoutCleanup } = await import('../auth/preLogoutCleanups');
    const order: string[] = [];
    addPreLogoutCleanup('push', () => void order.push('old'));
    addPreLogoutCleanup('push', async () => void order.push('push'));
    client.logout.mockImplementation(async () => void order.push('provider'));
    await signedInAs(aliceUser);
    await service.logout();
    await service.logout();
    expect(order).toEqual(['push', 'provider', 'provider']);
    expect(env.purgePersistedQueryCache).toHaveBeenCalled();
  });
});

describe('starting a sign-in', () => {
  it('adds a profile with prompt=login after parking the current account', async () => {
    await installTestStorageKey();
    storeAccounts([account(ALICE, aliceUser, 1)], ALICE);
    await signedInAs(aliceUser);
    await service.login({ addAccount: true, returnTo: '/r/1' });
    expect(client.loginWithRedirect).toHaveBeenCalledWith({
      authorizationParams: { prompt: 'login' },
      appState: { returnTo: '/r/1' },
    });
    expect(session.getItem('ADD_ACCOUNT_IN_PROGRESS')).toBe('true');
    expect(session.getItem('JUST_LOGGED_IN')).toBe('true');
    expect(local.getItem(snapshotKey(ALICE))).not.toBeNull();
  });

  it('passes the connection and login hint, and never a foreign return path', async () => {
    await signedInAs(undefined);
    await service.loginWithEmail('a@example.com', 'https://evil.example/');
    expect(client.loginWithRedirect).toHaveBeenCalledWith({
      authorizationParams: {
        connection: 'Username-Password-Authentication',
        login_hint: 'a@example.com',
      },
      appState: { returnTo: '/' },
    });
  });

  it('clears the flags again when the redirect cannot start', async () => {
    await signedInAs(undefined);
    client.loginWithRedirect.mockRejectedValue(new Error('no crypto'));
    await expect(service.loginWithGoogle()).rejects.toThrow('no crypto');
    expect(session.getItem('JUST_LOGGED_IN')).toBeNull();
    expect(session.getItem('ADD_ACCOUNT_IN_PROGRESS')).toBeNull();
  });

  it('completes a callback and returns only a same-origin path', async () => {
    service = new SessionService(store, client, env);
    client.handleRedirectCallback.mockResolvedValue({ appState: { returnTo: '//evil.example/x' } });
    client.user = aliceUser;
    await expect(service.load('http://127.0.0.1:8081/?code=c&state=s')).resolves.toBe('/');
    expect(client.handleRedirectCallback).toHaveBeenCalledWith(
      'http://127.0.0.1:8081/?code=c&state=s',
    );
    expect(store.getState()).toMatchObject({
      isLoading: false,
      isAuthenticated: true,
      user: aliceUser,
    });
  });

  it('reports a failed callback as the provider error', async () => {
    service = new SessionService(store, client, env);
    session.setItem('JUST_LOGGED_IN', 'true');
    client.handleRedirectCallback.mockRejectedValue(new Error('Invalid state'));
    await service.load('http://127.0.0.1:8081/?code=c&state=s');
    expect(store.getState()).toMatchObject({ isLoading: false, isAuthenticated: false });
    expect(store.getState().error?.message).toBe('Invalid state');
    expect(session.getItem('JUST_LOGGED_IN')).toBeNull();
  });
});
