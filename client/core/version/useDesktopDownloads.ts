import { useQuery } from '@tanstack/react-query';
import { useMemo } from 'react';
import { isWeb } from '../env/platform';
import { queryClient } from '../query/queryCache';
import { clientInfoKeys } from './clientInfoKeys';
import {
  buildDesktopDownloads,
  getDesktopDownloads,
  pickPrimaryDownload,
  type DesktopDownload,
  type PrimaryDownload,
} from './desktopDownloads';

const DOWNLOADS_FRESH_MS = 600_000;

export interface DesktopDownloadsState {
  /** Empty while loading, after an error, and always in the desktop build. */
  downloads: DesktopDownload[];
  primary: PrimaryDownload | undefined;
  isLoading: boolean;
  isError: boolean;
}

/** Desktop download links for a plain browser; the desktop build offers none. */
export function useDesktopDownloads(inBrowser: boolean = isWeb()): DesktopDownloadsState {
  const { data, isLoading, isError } = useQuery(
    {
      queryKey: clientInfoKeys.desktopDownloadLinks(),
      queryFn: () => getDesktopDownloads(),
      enabled: inBrowser,
      staleTime: DOWNLOADS_FRESH_MS,
      refetchOnWindowFocus: false,
    },
    queryClient,
  );
  return useMemo(() => {
    const downloads = inBrowser && data !== undefined ? buildDesktopDownloads(data) : [];
    const userAgent = typeof navigator === 'undefined' ? '' : navigator.userAgent;
    return {
      downloads,
      primary: pickPrimaryDownload(downloads, userAgent),
      isLoading: inBrowser && isLoading,
      isError: inBrowser && isError,
    };
  }, [data, inBrowser, isError, isLoading]);
}
