import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  BYTES_ACCEPT,
  TEXT_ACCEPT,
  arrayBufferFetcher,
  fileFetcher,
  textFetcher,
} from './fetchers';
import { clearSessionHooks, setAccessTokenGetter } from './sessionHooks';
import { installFakeFetch, installHangingFetch, textResponse } from './testing';

const env = vi.hoisted(() => ({ apiUrl: 'https://api.example.com', apiVersion: 'v1' }));
vi.mock('../env/env', () => ({ ENV: env }));

const AUTH = { authorization: 'Bearer tok' };

beforeEach(() => {
  env.apiUrl = 'https://api.example.com';
  setAccessTokenGetter(() => 'tok');
});

afterEach(() => {
  clearSessionHooks();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('fileFetcher', () => {
  it.each([
    [
      '/api/v1/fs/r/download/a.png',
      'https://api.example.com/api/v1/fs/r/download/a.png',
      { Authorization: 'Bearer tok' },
    ],
    ['/static/a.png', 'https://api.example.com/static/a.png', { Authorization: 'Bearer tok' }],
    [
      'https://api.example.com/api/v1/x',
      'https://api.example.com/api/v1/x',
      { Authorization: 'Bearer tok' },
    ],
    ['https://cdn.example.org/a.png', 'https://cdn.example.org/a.png', {}],
    ['https://api.example.com/public/a.png', 'https://api.example.com/public/a.png', {}],
  ])('%s', async (url, resolved, headers) => {
    expect(await fileFetcher(url)).toEqual({ url: resolved, headers });
  });

  it('gives nothing for an empty URL and no header without a token', async () => {
    expect(await fileFetcher('  ')).toBeUndefined();
    clearSessionHooks();
    expect(await fileFetcher('/api/v1/x')).toEqual({
      url: 'https://api.example.com/api/v1/x',
      headers: {},
    });
  });
});

describe('text and byte fetchers', () => {
  it.each<
    [string, 'text' | 'bytes', string, Record<string, string>, RequestCredentials | undefined]
  >([
    ['text, own API', 'text', '/api/v1/fs/r/a.md', { ...AUTH, accept: TEXT_ACCEPT }, 'same-origin'],
    [
      'text, external',
      'text',
      'https://files.example.org/a.md',
      { accept: TEXT_ACCEPT },
      undefined,
    ],
    [
      'bytes, own API',
      'bytes',
      '/api/v1/fs/r/a.zip',
      { ...AUTH, accept: BYTES_ACCEPT },
      'same-origin',
    ],
    ['bytes, external', 'bytes', 'https://s3.example.org/a.zip?sig=1', {}, undefined],
  ])('%s', async (_name, kind, url, headers, credentials) => {
    const { requests } = installFakeFetch(() => textResponse('body'));
    if (kind === 'text') expect(await textFetcher(url)).toBe('body');
    else expect((await arrayBufferFetcher(url)).byteLength).toBe(4);
    expect(Object.fromEntries(requests[0].headers)).toEqual(headers);
    expect(requests[0].init.credentials).toBe(credentials);
    expect(requests[0].init.method).toBe('GET');
  });

  it.each(['/api/shares/s1/download', '/api/v1/shares/s1/download?rev=3'])(
    'sends only the token for a local share download %s',
    async (path) => {
      env.apiUrl = 'http://127.0.0.1:3000';
      const { requests } = installFakeFetch(() => textResponse('zip'));
      await arrayBufferFetcher(path);
      expect(Object.fromEntries(requests[0].headers)).toEqual(AUTH);
      expect(requests[0].init.credentials).toBeUndefined();
    },
  );

  it.each<[string, () => Response, string, number]>([
    ['the response text', () => textResponse('No such file', 404), 'No such file', 404],
    ['the status when empty', () => textResponse('', 500), 'HTTP 500', 500],
  ])('fails with %s', async (_name, answer, message, status) => {
    installFakeFetch(answer);
    await expect(textFetcher('/api/v1/a')).rejects.toMatchObject({
      name: 'FetchError',
      message,
      statusCode: status,
    });
  });

  it('times out like JSON requests', async () => {
    vi.useFakeTimers();
    installHangingFetch();
    const pending = expect(arrayBufferFetcher('/api/v1/a', 1000)).rejects.toMatchObject({
      message: 'Request timeout after 1000ms',
      isNetworkError: true,
    });
    await vi.advanceTimersByTimeAsync(1000);
    await pending;
  });
});
