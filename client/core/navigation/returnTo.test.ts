import { describe, expect, it } from 'vitest';
import { getLoginRedirect } from './returnTo';

describe('getLoginRedirect', () => {
  it.each([
    ['plain path', '/r/abc', '', '/r/abc'],
    ['path and query', '/r/abc', '?messageId=1&main=channel', '/r/abc?messageId=1&main=channel'],
    ['callback keys removed', '/n', '?code=x&data=1&state=y&iss=z', '/n?data=1'],
    ['error keys removed', '/q', '?q=hi&error=denied&error_description=no', '/q?q=hi'],
    [
      'all keys removed leave no "?"',
      '/d/1',
      '?code=a&state=b&iss=c&error=d&error_description=e',
      '/d/1',
    ],
    ['encoded callback key still removed', '/r', '?%63ode=1&filter=all', '/r?filter=all'],
    [
      'other pairs keep their exact text',
      '/q',
      '?q=a%20b+c&filter=%7B%7D&code=1',
      '/q?q=a%20b+c&filter=%7B%7D',
    ],
    [
      'key that only starts like a callback key stays',
      '/r',
      '?codes=1&stateful',
      '/r?codes=1&stateful',
    ],
    ['empty pairs dropped', '/r', '?&&code=1&', '/r'],
    ['root path', '/', '', '/'],
  ])('%s', (_name, pathname, search, returnTo) => {
    const target = getLoginRedirect(pathname, search);
    expect(target).toBe(`/login?returnTo=${encodeURIComponent(returnTo)}`);
    expect(new URL(target, 'http://x').searchParams.get('returnTo')).toBe(returnTo);
  });
});
