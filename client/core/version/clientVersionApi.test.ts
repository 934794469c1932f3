import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeFetch, jsonResponse } from '../api/testing';
import { clientInfoKeys } from './clientInfoKeys';
import { getClientVersion, getClientVersionPublic } from './clientVersionApi';
import {
  buildDesktopDownloads,
  getDesktopDownloads,
  pickPrimaryDownload,
} from './desktopDownloads';

afterEach(() => vi.unstubAllGlobals());

const WIRE = {
  data: {
    min_supported_version: { windows: '1.139.0', macos: '1.100.0' },
    latest_version: { windows: '1.140.0' },
    update_links: { windows: { deep_link: 'ms-store://x', web_link: 'https://dl.test/win' } },
  },
};

describe('client version requests', () => {
  it('reads the "data" object of the versioned path, camelCased', async () => {
    const { requests } = installFakeFetch(() => jsonResponse(WIRE));
    const info = await getClientVersion();
    expect(new URL(requests[0]!.url).pathname).toBe('/api/v1/client-version');
    expect(info).toEqual({
      minSupportedVersion: { windows: '1.139.0', macos: '1.100.0' },
      latestVersion: { windows: '1.140.0' },
      updateLinks: { windows: { deepLink: 'ms-store://x', webLink: 'https://dl.test/win' } },
    });
  });

  it('the public request sends no token and reports a failing status', async () => {
    const { requests } = installFakeFetch(() => jsonResponse({}, 503));
    await expect(getClientVersionPublic()).rejects.toThrow('Failed to fetch client version: 503');
    expect(requests[0]!.headers.has('Authorization')).toBe(false);
  });

  it('an answer without "data" reads as no entries', async () => {
    installFakeFetch(() => jsonResponse({ ok: true }));
    await expect(getClientVersionPublic()).resolves.toEqual({
      minSupportedVersion: {},
      latestVersion: {},
      updateLinks: {},
    });
  });

  it('cache keys share the "client-info" prefix', () => {
    expect(clientInfoKeys.clientVersion()).toEqual(['client-info', 'client-version']);
    expect(clientInfoKeys.desktopDownloadLinks()).toEqual([
      'client-info',
      'desktop-download-links',
    ]);
  });
});

describe('desktop downloads', () => {
  const manifest = {
    platforms: {
      'darwin-universal': { url: 'https://dl.test/Nimbrel.app.tar.gz' },
      'windows-x86_64': { url: 'https://dl.test/Nimbrel-setup.exe' },
    },
  };
  const MAC_UA = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15';
  const WIN_UA = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)';
  const LINUX_UA = 'Mozilla/5.0 (X11; Linux x86_64)';

  it('offers the macOS disk image and the Windows installer', () => {
    expect(buildDesktopDownloads(manifest).map(({ label, url }) => [label, url])).toEqual([
      ['macOS (Universal)', 'https://dl.test/Nimbrel.dmg'],
      ['Windows (64-bit)', 'https://dl.test/Nimbrel-setup.exe'],
    ]);
    expect(buildDesktopDownloads({ platforms: { 'windows-x86_64': {} } })).toEqual([]);
    expect(buildDesktopDownloads(null)).toEqual([]);
  });

  it.each([
    [MAC_UA, 'Download for macOS'],
    [WIN_UA, 'Download for Windows'],
    [LINUX_UA, undefined],
  ])('primary entry for %s', (ua, label) => {
    expect(pickPrimaryDownload(buildDesktopDownloads(manifest), ua)?.label).toBe(label);
  });

  it('reports a failing manifest status', async () => {
    installFakeFetch(() => jsonResponse({}, 404));
    await expect(getDesktopDownloads('https://dl.test/manifest.json')).rejects.toThrow(
      'Failed to fetch downloads: 404',
    );
  });
});
