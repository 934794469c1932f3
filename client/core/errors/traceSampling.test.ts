import { describe, expect, it } from 'vitest';
import { releaseName, tracePropagationTargets } from './reportingSettings';
import { sampleTrace, type TraceSamplingInput } from './traceSampling';

const navigation = { 'sentry.op': 'navigation' };

describe('sampleTrace', () => {
  it.each<[string, TraceSamplingInput, number, number]>([
    [
      'navigation boosted five-fold, capped at 1',
      { name: '/r/:roomId', attributes: navigation },
      0.3,
      1,
    ],
    ['navigation boosted five-fold', { name: '/r/:roomId', attributes: navigation }, 0.1, 0.5],
    ['other traces at the base rate', { name: 'GET /api/v1/rooms' }, 0.3, 0.3],
    ['a woff2 font is never sampled', { name: 'GET /assets/inter.woff2' }, 1, 0],
    ['extensions in any letter case', { name: '/img/logo.PNG', attributes: navigation }, 1, 0],
    ['health checks never', { name: 'GET /api/health' }, 1, 0],
    ['readiness checks never', { name: 'GET /ready' }, 1, 0],
    ['a path that merely contains "health" is sampled', { name: '/healthy-teams' }, 0.2, 0.2],
    ['a parent decision wins: sampled', { name: 'x.png', parentSampled: true }, 0, 1],
    [
      'a parent decision wins: dropped',
      { name: '/r/1', parentSampled: false, attributes: navigation },
      1,
      0,
    ],
  ])('%s', (_name, input, rate, expected) => {
    expect(sampleTrace(input, rate)).toBeCloseTo(expected);
  });
});

describe('reporting settings', () => {
  it.each<[string, string[], string[]]>([
    [
      'https://api.nimbrel.test/base',
      ['https://api.nimbrel.test/api/v1/rooms', 'https://api.nimbrel.test'],
      [
        'https://api.nimbrel.test.evil.com/x',
        'https://cdn.nimbrel.test/a',
        'http://api.nimbrel.test/x',
      ],
    ],
    ['http://127.0.0.1:3000', ['http://127.0.0.1:3000/api/v1/x'], ['http://127.0.0.1:30000/x']],
  ])('trace headers only to the origin of %s', (apiUrl, matching, other) => {
    const targets = tracePropagationTargets(apiUrl);
    const matches = (url: string) => targets.some((target) => target.test(url));
    expect(matching.every(matches)).toBe(true);
    expect(other.some(matches)).toBe(false);
  });

  it('no targets for an empty or relative API URL', () => {
    expect(tracePropagationTargets('')).toEqual([]);
    expect(tracePropagationTargets('/api')).toEqual([]);
  });

  it('release is the version, with a build number only when there is one', () => {
    expect(releaseName('1.138.0')).toBe('1.138.0');
    expect(releaseName('1.138.0', '42')).toBe('1.138.0+42');
    expect(releaseName(undefined)).toBeUndefined();
  });
});
