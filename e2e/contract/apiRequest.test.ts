import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import type * as ApiModule from '../../client/core/api';
import { freePort, waitFor } from '../support/process';
import { startService, type Service } from '../support/service';
import { refreshTokens, signInWithEmail, type Tokens } from './identity';

// The client's real request function against the real stand-in: what each side assumes about the
// other (paths, error bodies, session texts, the email-claim retry) is checked on the wire.
describe('apiRequest against the stand-in service', () => {
  let service: Service;
  let api: typeof ApiModule;
  let serial = 0;

  /** A fresh user per test, so one test's faults and clock never leak into another's tokens. */
  const signIn = (): Promise<Tokens & { email: string }> => {
    const email = `contract${++serial}@example.test`;
    return signInWithEmail(service.origin, email).then((t) => ({ ...t, email }));
  };

  const users = () => api.versionedPath('/api/users');

  /** Resolves to the error the promise rejects with (fails the test when it resolves). */
  const failure = async (promise: Promise<unknown>): Promise<unknown> => {
    try {
      await promise;
    } catch (error) {
      return error;
    }
    throw new Error('expected the request to fail');
  };

  beforeAll(async () => {
    service = await startService();
    // The settings are read once, when the module is first loaded: point them at this service.
    (globalThis as { __RUNTIME_ENV__?: unknown }).__RUNTIME_ENV__ = { apiUrl: service.origin };
    api = await import('../../client/core/api');
  });
  afterEach(async () => {
    api.clearSessionHooks();
    vi.restoreAllMocks();
    await service.testSwitch('/__test/reset');
  });
  afterAll(async () => {
    await service?.close();
  });

  it('reaches versioned and unversioned paths and converts the answer to camelCase', async () => {
    expect(api.versionedPath('/api/client-version')).toBe('/api/v1/client-version');
    const versioned = await api.apiRequest(api.versionedPath('/api/client-version'));
    const unversioned = await api.apiRequest('/api/client-version');
    expect(versioned).toEqual(unversioned);

    const discovery = await api.apiRequest<{ authorizationEndpoint: string }>(
      '/.well-known/openid-configuration',
    );
    expect(discovery.authorizationEndpoint).toBe(`${service.origin}/authorize`);

    const { accessToken, email } = await signIn();
    api.setAccessTokenGetter(() => accessToken);
    const user = await api.apiRequest(
      users(),
      { method: 'PUT' },
      (body: { success: boolean; user: Record<string, unknown> }) => body.user,
    );
    expect(user.email).toBe(email);
    expect(Object.keys(user).filter((key) => key.includes('_'))).toEqual([]);
  });

  it.each<[string, () => [string, ApiModule.ApiRequestOptions], Partial<ApiModule.FetchError>]>([
    [
      'an unknown API path',
      () => [api.versionedPath('/api/no-such-thing'), {}],
      { message: 'Not found', statusCode: 404, code: 'NOT_FOUND' },
    ],
    [
      'a method the path does not take',
      () => [api.versionedPath('/api/client-version'), { method: 'DELETE' }],
      { message: 'Method not allowed', statusCode: 405, code: 'METHOD_NOT_ALLOWED' },
    ],
    [
      'a body that is JSON but not an object',
      () => ['/__test/delay', { method: 'POST', body: '[1]' }],
      { message: 'Expected a JSON object body', statusCode: 400, code: 'INVALID_JSON' },
    ],
    [
      'a field the service rejects',
      () => ['/__test/delay', { method: 'POST', body: { ms: -5 } }],
      { message: '"ms" must be 0..120000', statusCode: 400, code: 'VALIDATION_ERROR' },
    ],
    [
      'an identity-provider error without a code',
      () => ['/oauth/token', { method: 'POST', body: { grantType: 'refresh_token' } }],
      { message: 'invalid_client', statusCode: 401, code: undefined },
    ],
    [
      'an HTML page where JSON was expected',
      () => ['/authorize', {}],
      { message: expect.stringMatching(/^Invalid JSON response: /), statusCode: 400 },
    ],
  ])('turns %s into a FetchError', async (_case, request, expected) => {
    const [path, options] = request();
    const error = await failure(api.apiRequest(path, options));
    expect(error).toBeInstanceOf(api.FetchError);
    expect(error).toMatchObject({ name: 'FetchError', isNetworkError: false, ...expected });
  });

  it('reports no answer as a network error, a slow one as a time-out, and passes a cancel on', async () => {
    const closed = await freePort();
    const refused = await failure(api.apiRequest(`http://127.0.0.1:${closed}/api/v1/users`));
    expect(refused).toMatchObject({
      name: 'FetchError',
      isNetworkError: true,
      statusCode: undefined,
    });

    await service.testSwitch('/__test/delay', { ms: 5000 });
    const slow = await failure(
      api.apiRequest(api.versionedPath('/api/client-version'), { timeout: 300 }),
    );
    expect(slow).toMatchObject({
      name: 'FetchError',
      message: 'Request timeout after 300ms',
      isNetworkError: true,
      statusCode: undefined,
    });

    const controller = new AbortController();
    const pending = failure(
      api.apiRequest(api.versionedPath('/api/client-version'), { signal: controller.signal }),
    );
    controller.abort();
    const cancelled = await pending;
    expect(cancelled).not.toBeInstanceOf(api.FetchError);
    expect(cancelled).toMatchObject({ name: 'AbortError' });
  });

  describe('session-expiry answers end the session before the error is raised', () => {
    it.each<[string, () => Promise<string | undefined>, string, string, string]>([
      [
        'no token at all',
        async () => undefined,
        'Authentication required. Please log in again.',
        'NOT_AUTHENTICATED',
        'Session expired',
      ],
      [
        'a token the service has ended',
        async () => {
          const { accessToken, email } = await signIn();
          await service.testSwitch('/__test/auth-fault', { email, fault: 'session_ended' });
          return accessToken;
        },
        'Your session has ended. Please log in again.',
        'SESSION_ENDED',
        'Session expired',
      ],
      [
        'a token with a forged signature',
        async () => {
          const [head, body] = (await signIn()).accessToken.split('.');
          return `${head}.${body}.${Buffer.from('forged').toString('base64url')}`;
        },
        'Invalid token signature. Please log in again.',
        'INVALID_TOKEN',
        'Session expired',
      ],
      [
        'an expired token',
        async () => {
          const { accessToken } = await signIn();
          await service.testSwitch('/__test/clock/advance', { seconds: 3601 });
          return accessToken;
        },
        'Signature has expired.',
        'TOKEN_EXPIRED',
        'Signature expired',
      ],
    ])('%s', async (_case, tokenFor, message, code, logged) => {
      const token = await tokenFor();
      const events: string[] = [];
      const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
      api.setAccessTokenGetter(() => token);
      api.setLogoutHandler(async () => {
        events.push('logout');
      });
      const error = await failure(api.apiRequest(users(), { method: 'PUT' }));
      events.push('error');
      expect(error).toMatchObject({ name: 'FetchError', message, code, statusCode: 401 });
      expect(events).toEqual(['logout', 'error']);
      expect(warn).toHaveBeenCalledWith('[ApiClient]', logged);
    });
  });

  describe('"EMAIL_CLAIM_MISSING"', () => {
    /** Bearer tokens of the requests to the users path, in order. */
    const bearersSent = (spy: { mock: { calls: Parameters<typeof fetch>[] } }) =>
      spy.mock.calls
        .filter(([url]) => String(url).endsWith('/api/v1/users'))
        .map(([, init]) => new Headers(init?.headers).get('Authorization'));

    it('is recovered with one forced refresh shared by concurrent requests', async () => {
      const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
      const fetchSpy = vi.spyOn(globalThis, 'fetch');
      const first = await signIn();
      let refreshed: Tokens | undefined;
      const refresh = vi.fn(async () => {
        // Hold the refresh until both requests have failed, so the second one must join it.
        await waitFor('both requests to fail', () => warn.mock.calls.length >= 2);
        refreshed = await refreshTokens(service.origin, first.refreshToken);
        return refreshed.accessToken;
      });
      api.setAccessTokenGetter(() => first.accessToken);
      api.setForceRefreshHandler(refresh);
      // Two faults (by e-mail, then by subject), so both concurrent requests are refused once.
      await service.testSwitch('/__test/auth-fault', {
        email: first.email,
        fault: 'email_claim_missing',
      });
      await service.testSwitch('/__test/auth-fault', {
        sub: first.sub,
        fault: 'email_claim_missing',
      });

      const select = (body: { user: { email: string } }) => body.user.email;
      const answers = await Promise.all([
        api.apiRequest(users(), { method: 'PUT' }, select),
        api.apiRequest(users(), { method: 'PUT' }, select),
      ]);

      expect(answers).toEqual([first.email, first.email]);
      expect(refresh).toHaveBeenCalledTimes(1);
      const sent = bearersSent(fetchSpy);
      expect(sent).toHaveLength(4);
      expect(sent.slice(2)).toEqual([
        `Bearer ${refreshed!.accessToken}`,
        `Bearer ${refreshed!.accessToken}`,
      ]);
    });

    it.each<[string, (tokens: Tokens) => Promise<string | undefined>, number]>([
      ['the refresh yields no token', async () => undefined, 1],
      [
        'the retry is refused again',
        async (tokens) => {
          await service.testSwitch('/__test/auth-fault', {
            sub: tokens.sub,
            fault: 'email_claim_missing',
          });
          return (await refreshTokens(service.origin, tokens.refreshToken)).accessToken;
        },
        2,
      ],
    ])('is raised when %s', async (_case, refreshWith, requests) => {
      vi.spyOn(console, 'warn').mockImplementation(() => {});
      const fetchSpy = vi.spyOn(globalThis, 'fetch');
      const tokens = await signIn();
      const refresh = vi.fn(() => refreshWith(tokens));
      api.setAccessTokenGetter(() => tokens.accessToken);
      api.setForceRefreshHandler(refresh);
      await service.testSwitch('/__test/auth-fault', {
        email: tokens.email,
        fault: 'email_claim_missing',
      });
      const error = await failure(api.apiRequest(users(), { method: 'PUT' }));
      expect(error).toMatchObject({
        name: 'FetchError',
        code: 'EMAIL_CLAIM_MISSING',
        statusCode: 401,
      });
      expect(refresh).toHaveBeenCalledTimes(1);
      expect(bearersSent(fetchSpy)).toHaveLength(requests);
    });
  });
});
