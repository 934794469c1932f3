import { describe, expect, it, vi } from 'vitest';
import { getEnvConfig, type EnvSources } from './envConfig';

describe('getEnvConfig', () => {
  it.each<[string, EnvSources, Partial<ReturnType<typeof getEnvConfig>>]>([
    [
      'no override, no build-time value',
      {},
      {
        apiVersion: 'v1',
        appStage: 'production',
        isProd: true,
        isDev: false,
        internalEmailDomain: 'nimbrel.test',
        desktopDownloadsManifestUrl: 'http://127.0.0.1:3000/downloads/manifest.json',
      },
    ],
    [
      'staff domain and manifest address from build time, normalised',
      {
        runtime: { desktopDownloadsManifestUrl: ' https://dl.example/m.json ' },
        buildTime: { internalEmailDomain: ' Corp.Example ', desktopDownloadsManifestUrl: 'x' },
      },
      {
        internalEmailDomain: 'corp.example',
        desktopDownloadsManifestUrl: 'https://dl.example/m.json',
      },
    ],
    [
      'non-string override is ignored for the next source',
      { runtime: { apiVersion: 2, apiUrl: null }, buildTime: { apiVersion: 'v9' } },
      { apiVersion: 'v9', apiUrl: 'http://127.0.0.1:3000' },
    ],
    [
      'string override wins over build time',
      { runtime: { apiUrl: 'https://a.example' }, buildTime: { apiUrl: 'https://b.example' } },
      { apiUrl: 'https://a.example' },
    ],
    [
      'an empty string is still a value',
      { runtime: { sentryDsn: '' }, buildTime: { sentryDsn: 'x' } },
      { sentryDsn: '' },
    ],
    [
      'rate "2" is clamped to 1',
      { runtime: { sentryTracesSampleRate: '2' } },
      { sentryTracesSampleRate: 1 },
    ],
    [
      'rate "-1" is clamped to 0',
      { runtime: { sentryTracesSampleRate: '-1' } },
      { sentryTracesSampleRate: 0 },
    ],
    [
      'rate "abc" gives 0',
      { runtime: { sentryTracesSampleRate: 'abc' } },
      { sentryTracesSampleRate: 0 },
    ],
    [
      'rate "0.25" is kept',
      { buildTime: { sentryTracesSampleRate: '0.25' } },
      { sentryTracesSampleRate: 0.25 },
    ],
    [
      'stage "local" is development',
      { runtime: { appStage: 'local' } },
      { isDev: true, isProd: false },
    ],
    [
      'stage "development" is development',
      { runtime: { appStage: 'development' } },
      { isDev: true, isProd: false },
    ],
    [
      'stage "staging" is neither',
      { runtime: { appStage: 'staging' } },
      { isDev: false, isProd: false },
    ],
  ])('%s', (_name, sources, expected) => {
    expect(getEnvConfig(sources)).toMatchObject(expected);
  });

  it('warns when the identity-provider client id or audience is empty, and only then', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    getEnvConfig({});
    expect(warn).not.toHaveBeenCalled();
    getEnvConfig({ runtime: { auth0ClientId: '' } });
    getEnvConfig({ buildTime: { auth0Audience: '' } });
    expect(warn).toHaveBeenCalledTimes(2);
    expect(warn.mock.calls[0]?.[0]).toMatch(/client id is missing/);
  });

  it('reads the page-global override by default', () => {
    const scope = globalThis as { __RUNTIME_ENV__?: unknown };
    scope.__RUNTIME_ENV__ = { apiUrl: 'https://override.example', apiVersion: 3 };
    try {
      expect(getEnvConfig()).toMatchObject({
        apiUrl: 'https://override.example',
        apiVersion: 'v1',
      });
    } finally {
      delete scope.__RUNTIME_ENV__;
    }
  });
});
