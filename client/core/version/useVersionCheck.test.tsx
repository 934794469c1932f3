// @vitest-environment jsdom
import { renderHook, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeFetch, jsonResponse } from '../api/testing';
import { EPlatform } from '../env/platform';
import { persistShouldDehydrateQuery } from '../query/cachePersistence';
import { queryClient } from '../query/queryCache';
import { clientInfoKeys } from './clientInfoKeys';
import { useDesktopDownloads } from './useDesktopDownloads';
import { useVersionCheck } from './useVersionCheck';

afterEach(() => {
  queryClient.clear();
  vi.unstubAllGlobals();
});

const VERSION_ANSWER = {
  data: {
    min_supported_version: { windows: '1.139.0' },
    latest_version: { windows: '1.140.0' },
    update_links: { windows: { web_link: 'https://dl.test/win' } },
  },
};

describe('useVersionCheck', () => {
  it('asks the service in the desktop build and never persists the answer', async () => {
    installFakeFetch(() => jsonResponse(VERSION_ANSWER));
    const { result } = renderHook(() => useVersionCheck(EPlatform.WINDOWS));
    await waitFor(() => expect(result.current.isUpdateRequired).toBe(true));
    expect(result.current).toMatchObject({
      currentVersion: '1.138.0',
      minSupportedVersion: '1.139.0',
    });
    const query = queryClient.getQueryCache().find({ queryKey: clientInfoKeys.clientVersion() })!;
    expect(persistShouldDehydrateQuery(query)).toBe(false);
  });

  it('checks nothing in a plain browser', async () => {
    const { fetch } = installFakeFetch(() => jsonResponse(VERSION_ANSWER));
    const { result } = renderHook(() => useVersionCheck(EPlatform.WEB));
    // A query that may run starts fetching as soon as it is observed; this one stays idle.
    const query = queryClient.getQueryCache().find({ queryKey: clientInfoKeys.clientVersion() })!;
    expect(query.state.fetchStatus).toBe('idle');
    expect(query.isDisabled()).toBe(true);
    expect(fetch).not.toHaveBeenCalled();
    expect(result.current.isUpdateRequired).toBe(false);
  });
});

describe('useDesktopDownloads', () => {
  it('offers nothing in the desktop build and the manifest’s entries in a browser', async () => {
    const { fetch } = installFakeFetch(() =>
      jsonResponse({ platforms: { 'windows-x86_64': { url: 'https://dl.test/setup.exe' } } }),
    );
    const desktop = renderHook(() => useDesktopDownloads(false));
    expect(desktop.result.current.downloads).toEqual([]);
    expect(fetch).not.toHaveBeenCalled();
    const browser = renderHook(() => useDesktopDownloads(true));
    await waitFor(() => expect(browser.result.current.downloads).toHaveLength(1));
    expect(fetch.mock.calls[0]![0]).toMatch(/\/downloads\/manifest\.json$/);
  });
});
