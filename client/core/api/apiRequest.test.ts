import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apiRequest } from './apiRequest';
import { FetchError } from './FetchError';
import {
  clearSessionHooks,
  setAccessTokenGetter,
  setForceRefreshHandler,
  setLogoutHandler,
} from './sessionHooks';
import { installFakeFetch, installHangingFetch, jsonResponse, textResponse } from './testing';

vi.mock('../env/env', () => ({ ENV: { apiUrl: 'https://api.example.com', apiVersion: 'v1' } }));

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

afterEach(() => {
  clearSessionHooks();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

async function failure(promise: Promise<unknown>): Promise<unknown> {
  try {
    await promise;
  } catch (error) {
    return error;
  }
  throw new Error('expected the request to fail');
}

describe('apiRequest: what is sent', () => {
  it('sends JSON with snake_case keys, default headers, the token and cookies', async () => {
    setAccessTokenGetter(async () => 'tok-1');
    const { requests } = installFakeFetch(jsonResponse({ room_id: 'r1' }));
    const result = await apiRequest('/api/v1/rooms', {
      method: 'POST',
      body: { roomName: 'General', memberIds: ['u1'], meta: { isPinned: true } },
    });
    expect(result).toEqual({ roomId: 'r1' });
    const [sent] = requests;
    expect(sent.url).toBe('https://api.example.com/api/v1/rooms');
    expect(sent.init.method).toBe('POST');
    expect(sent.init.credentials).toBe('include');
    expect(JSON.parse(sent.init.body as string)).toEqual({
      room_name: 'General',
      member_ids: ['u1'],
      meta: { is_pinned: true },
    });
    expect(Object.fromEntries(sent.headers)).toEqual({
      'content-type': 'application/json',
      accept: 'application/json',
      authorization: 'Bearer tok-1',
    });
  });

  it('lets caller headers win and sends no Authorization without a token', async () => {
    const { requests } = installFakeFetch(jsonResponse({}));
    await apiRequest('/api/v1/x', { headers: { Accept: 'text/csv', 'X-Trace': '1' } });
    expect(Object.fromEntries(requests[0].headers)).toEqual({
      'content-type': 'application/json',
      accept: 'text/csv',
      'x-trace': '1',
    });
  });

  it('sends keys unconverted with skipSnakeCaseConversion, strings and form data unchanged', async () => {
    const { requests } = installFakeFetch(() => jsonResponse({}));
    await apiRequest('/api/v1/x', {
      method: 'POST',
      body: { filePaths: ['a'] },
      skipSnakeCaseConversion: true,
    });
    await apiRequest('/api/v1/x', { method: 'POST', body: 'rawText' });
    const form = new FormData();
    form.append('fileName', 'a.txt');
    await apiRequest('/api/v1/x', { method: 'POST', body: form });
    expect(requests[0].init.body).toBe('{"filePaths":["a"]}');
    expect(requests[1].init.body).toBe('rawText');
    expect(requests[2].init.body).toBe(form);
    expect(requests[2].headers.has('content-type')).toBe(false);
    expect(requests[2].headers.has('accept')).toBe(false);
  });

  it('applies the selector to the camelCase body and keeps opaque values as received', async () => {
    installFakeFetch(jsonResponse({ data: { tool_args: { raw_key: 1 }, user_id: 'u' } }));
    const args = await apiRequest(
      '/api/v1/x',
      { opaqueResponseKeys: ['tool_args'] },
      (body: { data: { toolArgs: unknown; userId: string } }) => body.data,
    );
    expect(args).toEqual({ toolArgs: { raw_key: 1 }, userId: 'u' });
  });
});

describe('apiRequest: failures', () => {
  it.each<[string, () => Response, string, number]>([
    ['empty 204', () => textResponse(null, 204), 'Invalid JSON response: ', 204],
    ['non-JSON success', () => textResponse('<html>', 200), 'Invalid JSON response: ', 200],
    ['non-JSON 500', () => textResponse('oops', 500), 'Invalid JSON response: ', 500],
    [
      'detail with 404',
      () => jsonResponse({ detail: 'Room not found' }, 404),
      'Room not found',
      404,
    ],
    ['bare 502', () => jsonResponse({}, 502), 'HTTP 502', 502],
    ['error before detail', () => jsonResponse({ error: 'Bad', detail: 'x' }, 400), 'Bad', 400],
    ['empty error falls to detail', () => jsonResponse({ error: '', detail: 'D' }, 400), 'D', 400],
    ['array body', () => jsonResponse([1], 409), 'HTTP 409', 409],
    [
      'structured detail as text',
      () => jsonResponse({ detail: [{ msg: 'too long' }] }, 422),
      '[{"msg":"too long"}]',
      422,
    ],
  ])('%s', async (_name, answer, message, status) => {
    installFakeFetch(answer);
    const error = await failure(apiRequest('/api/v1/x'));
    expect(error).toBeInstanceOf(FetchError);
    const fetchError = error as FetchError;
    expect(fetchError.name).toBe('FetchError');
    if (message.endsWith(': ')) expect(fetchError.message.startsWith(message)).toBe(true);
    else expect(fetchError.message).toBe(message);
    expect(fetchError.statusCode).toBe(status);
    expect(fetchError.isNetworkError).toBe(false);
  });

  it('carries the service error code', async () => {
    installFakeFetch(jsonResponse({ error: 'No room', code: 'ROOM_GONE' }, 410));
    expect(await failure(apiRequest('/api/v1/x'))).toMatchObject({
      code: 'ROOM_GONE',
      statusCode: 410,
    });
  });

  it.each(['Token invalid. Please log in again.', 'Signature has expired'])(
    'runs the logout handler to completion before raising %j',
    async (text) => {
      const events: string[] = [];
      setLogoutHandler(async () => {
        await Promise.resolve();
        events.push('logged out');
      });
      installFakeFetch(jsonResponse({ detail: text }, 401));
      const error = await failure(apiRequest('/api/v1/x'));
      events.push('raised');
      expect(error).toMatchObject({ message: text, statusCode: 401 });
      expect(events).toEqual(['logged out', 'raised']);
    },
  );

  it('raises the session error even without a logout handler or when logout fails', async () => {
    installFakeFetch(() => jsonResponse({ error: 'Please log in again.' }, 401));
    expect(await failure(apiRequest('/api/v1/x'))).toMatchObject({ statusCode: 401 });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    setLogoutHandler(() => Promise.reject(new Error('storage gone')));
    expect(await failure(apiRequest('/api/v1/x'))).toMatchObject({ statusCode: 401 });
  });

  it.each<[string, unknown, string, boolean]>([
    ['type error', new TypeError('Load failed'), 'Load failed', true],
    ['fetch message', new Error('Failed to fetch'), 'Failed to fetch', true],
    ['other error', new Error('boom'), 'boom', false],
    ['no message', {}, 'Network request failed', false],
  ])('maps a transport %s to a status-less FetchError', async (_name, thrown, message, network) => {
    installFakeFetch(() => Promise.reject(thrown as Error));
    const error = await failure(apiRequest('/api/v1/x'));
    expect(error).toBeInstanceOf(FetchError);
    expect(error).toMatchObject({ message, statusCode: undefined, isNetworkError: network });
  });
});

describe('apiRequest: time-out and cancellation', () => {
  it('times out after 30000 ms by default, and after the given time otherwise', async () => {
    installHangingFetch();
    const slow = failure(apiRequest('/api/v1/x'));
    await vi.advanceTimersByTimeAsync(29999);
    const quick = failure(apiRequest('/api/v1/y', { timeout: 500 }));
    await vi.advanceTimersByTimeAsync(500);
    expect(await quick).toMatchObject({ message: 'Request timeout after 500ms' });
    expect(await slow).toMatchObject({
      name: 'FetchError',
      message: 'Request timeout after 30000ms',
      statusCode: undefined,
      isNetworkError: true,
    });
  });

  it("passes the caller's cancellation on unchanged and cleans up", async () => {
    installHangingFetch();
    const controller = new AbortController();
    const removeListener = vi.spyOn(controller.signal, 'removeEventListener');
    const pending = failure(apiRequest('/api/v1/x', { signal: controller.signal }));
    await vi.advanceTimersByTimeAsync(10);
    const reason = new DOMException('left the screen', 'AbortError');
    controller.abort(reason);
    expect(await pending).toBe(reason);
    expect(removeListener).toHaveBeenCalledWith('abort', expect.any(Function));
    expect(vi.getTimerCount()).toBe(0);
  });

  it('cancels at once when the caller signal is already cancelled', async () => {
    const { fetch } = installFakeFetch(jsonResponse({}));
    const controller = new AbortController();
    controller.abort('gone');
    expect(await failure(apiRequest('/api/v1/x', { signal: controller.signal }))).toBe('gone');
    expect(fetch).not.toHaveBeenCalled();
  });

  it('clears its timer after a normal answer', async () => {
    installFakeFetch(jsonResponse({}));
    await apiRequest('/api/v1/x');
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('apiRequest: EMAIL_CLAIM_MISSING', () => {
  const claimMissing = () =>
    jsonResponse({ error: 'Email claim missing', code: 'EMAIL_CLAIM_MISSING' }, 403);

  it('shares one forced refresh between concurrent failures and retries each once', async () => {
    setAccessTokenGetter(() => 'old');
    let release: (token: string) => void = () => {};
    const refresh = vi.fn(() => new Promise<string>((resolve) => (release = resolve)));
    setForceRefreshHandler(refresh);
    const { requests } = installFakeFetch(({ headers }) =>
      headers.get('authorization') === 'Bearer new' ? jsonResponse({ ok: true }) : claimMissing(),
    );
    const both = Promise.all([apiRequest('/api/v1/a'), apiRequest('/api/v1/b')]);
    await vi.advanceTimersByTimeAsync(0);
    release('new');
    expect(await both).toEqual([{ ok: true }, { ok: true }]);
    expect(refresh).toHaveBeenCalledTimes(1);
    expect(requests.map((r) => r.headers.get('authorization'))).toEqual([
      'Bearer old',
      'Bearer old',
      'Bearer new',
      'Bearer new',
    ]);
  });

  it('raises the error after a second failure, without a refreshed token, or when refresh fails', async () => {
    const { requests } = installFakeFetch(() => claimMissing());
    expect(await failure(apiRequest('/api/v1/a'))).toMatchObject({ code: 'EMAIL_CLAIM_MISSING' });
    expect(requests).toHaveLength(1);

    setForceRefreshHandler(async () => 'new');
    expect(await failure(apiRequest('/api/v1/a'))).toMatchObject({ statusCode: 403 });
    expect(requests).toHaveLength(3);

    setForceRefreshHandler(() => Promise.reject(new Error('offline')));
    expect(await failure(apiRequest('/api/v1/a'))).toMatchObject({ code: 'EMAIL_CLAIM_MISSING' });
    expect(requests).toHaveLength(4);
  });
});
