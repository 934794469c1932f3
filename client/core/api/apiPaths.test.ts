import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  isAppApiUrl,
  resolveApiUrl,
  resolveWebSocketUrl,
  versionedPath,
  versionedWsPath,
} from './apiPaths';

const env = vi.hoisted(() => ({ apiUrl: '', apiVersion: 'v1' }));
vi.mock('../env/env', () => ({ ENV: env }));

function setup(apiUrl: string, apiVersion = 'v1', origin?: string) {
  env.apiUrl = apiUrl;
  env.apiVersion = apiVersion;
  if (origin) vi.stubGlobal('location', { origin });
}

beforeEach(() => setup('https://api.example.com'));
afterEach(() => vi.unstubAllGlobals());

describe('versioned paths', () => {
  it.each([
    ['v1', '/api/client-version', '/api/v1/client-version'],
    ['v1', '/api/rooms/api/x', '/api/v1/rooms/api/x'],
    ['v2', '/api/', '/api/v2/'],
    ['v1', '/apix/rooms', '/apix/rooms'],
    ['v1', 'api/rooms', 'api/rooms'],
    ['v1', '/ws/chat', '/ws/chat'],
    ['', '/api/rooms', '/api/rooms'],
  ])('versionedPath with %j: %s → %s', (version, path, expected) => {
    setup('https://api.example.com', version);
    expect(versionedPath(path)).toBe(expected);
  });

  it.each([
    ['v1', '/ws/chat', '/ws/v1/chat'],
    ['v1', '/gateway/ws/ws/x', '/gateway/ws/v1/ws/x'],
    ['v1', '/api/rooms', '/api/rooms'],
    ['', '/ws/chat', '/ws/chat'],
    ['$&', '/ws/chat', '/ws/$&/chat'],
  ])('versionedWsPath with %j: %s → %s', (version, path, expected) => {
    setup('https://api.example.com', version);
    expect(versionedWsPath(path)).toBe(expected);
  });
});

describe('resolveApiUrl', () => {
  it.each<[string, string | undefined, string | null | undefined, string | undefined]>([
    [
      'https://api.example.com/',
      undefined,
      '/api/v1/rooms',
      'https://api.example.com/api/v1/rooms',
    ],
    ['https://api.example.com//', undefined, '  /api/x?a=1  ', 'https://api.example.com/api/x?a=1'],
    ['https://api.example.com', undefined, '', undefined],
    ['https://api.example.com', undefined, '   ', undefined],
    ['https://api.example.com', undefined, null, undefined],
    ['', 'http://127.0.0.1:8081', '/api/x', 'http://127.0.0.1:3000/api/x'],
    ['', 'http://localhost:8081', '/api/x', 'http://localhost:3000/api/x'],
    ['', 'http://127.0.0.1:5000', '/api/x', 'http://127.0.0.1:5000/api/x'],
    ['', 'app://localhost', '/api/x', 'app://localhost/api/x'],
    [
      'https://api.example.com',
      undefined,
      'http://localhost:8081/api/fs/r1/download/a.txt?rev=2#top',
      'https://api.example.com/api/fs/r1/download/a.txt?rev=2#top',
    ],
    [
      'https://api.example.com',
      undefined,
      'http://localhost:8081/s/abc',
      'http://localhost:8081/s/abc',
    ],
    [
      'https://api.example.com',
      undefined,
      'http://10.0.0.5:8081/api/x',
      'http://10.0.0.5:8081/api/x',
    ],
    [
      'https://api.example.com',
      undefined,
      'https://cdn.example.org/api/x',
      'https://cdn.example.org/api/x',
    ],
    ['https://api.example.com', undefined, 'blob:https://a/b', 'blob:https://a/b'],
  ])('base %j, page %j: %j → %j', (apiUrl, origin, input, expected) => {
    setup(apiUrl, 'v1', origin);
    expect(resolveApiUrl(input)).toBe(expected);
  });

  it('builds WebSocket URLs from the API base with the matching scheme', () => {
    expect(resolveWebSocketUrl('/ws/chat')).toBe('wss://api.example.com/ws/v1/chat');
    setup('http://127.0.0.1:3000');
    expect(resolveWebSocketUrl('/ws/chat')).toBe('ws://127.0.0.1:3000/ws/v1/chat');
  });
});

describe('isAppApiUrl', () => {
  it.each([
    ['/api/v1/rooms', true],
    ['https://api.example.com/api/v1/rooms', true],
    ['https://api.example.com/s/abc', false],
    ['https://api.example.com:444/api/x', false],
    ['http://api.example.com/api/x', false],
    ['https://evil.example.com/api/x', false],
    ['http://localhost:8081/api/x', true],
    ['', false],
    ['not a url', false],
  ])('%j → %s', (url, expected) => {
    expect(isAppApiUrl(url)).toBe(expected);
  });
});
