import { describe, expect, it } from 'vitest';
import { safeReturnTo } from './safeReturnTo';

describe('safeReturnTo', () => {
  it.each([
    ['/r/abc?main=replies#m1', '/r/abc?main=replies#m1'],
    ['/', '/'],
    ['//evil.example/path', '/'],
    ['/\\evil.example', '/'],
    ['/r/1\\..\\x', '/'],
    ['/\t/evil.example', '/'],
    ['https://evil.example/', '/'],
    ['javascript:alert(1)', '/'],
    ['r/relative', '/'],
    ['', '/'],
    [undefined, '/'],
    [42, '/'],
  ])('%j gives %j', (input, expected) => {
    expect(safeReturnTo(input)).toBe(expected);
  });
});
