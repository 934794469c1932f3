import { useQuery } from '@tanstack/react-query';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { EPlatform, getRunningPlatform } from '../env/platform';
import { queryClient } from '../query/queryCache';
import { getAppVersion } from './appVersion';
import { clientInfoKeys } from './clientInfoKeys';
import { getClientVersion } from './clientVersionApi';
import { runUpdateAction } from './updateAction';
import { computeVersionStatus, type VersionStatus } from './versionCheck';

const CLIENT_VERSION_FRESH_MS = 300_000;

export interface VersionCheck extends VersionStatus {
  /** Opens the update's link for this platform. */
  update: () => Promise<void>;
}

function useCurrentVersion(enabled: boolean): string | undefined {
  const [version, setVersion] = useState<string | undefined>();
  useEffect(() => {
    if (!enabled) return;
    let live = true;
    getAppVersion().then(
      (value) => {
        if (live) setVersion(value);
      },
      (error: unknown) => console.warn('[VersionCheck] Could not read the app version:', error),
    );
    return () => {
      live = false;
    };
  }, [enabled]);
  return version;
}

/** The version check of the desktop build; a plain browser checks nothing. */
export function useVersionCheck(platform: EPlatform = getRunningPlatform()): VersionCheck {
  const enabled = platform !== EPlatform.WEB;
  const currentVersion = useCurrentVersion(enabled);
  const { data } = useQuery(
    {
      queryKey: clientInfoKeys.clientVersion(),
      queryFn: getClientVersion,
      enabled,
      staleTime: CLIENT_VERSION_FRESH_MS,
      refetchOnWindowFocus: false,
      // An answer from an older session must never decide whether this build may run.
      meta: { persist: false },
    },
    queryClient,
  );
  const status = useMemo(
    () => computeVersionStatus(currentVersion, enabled ? data : undefined, platform),
    [currentVersion, data, enabled, platform],
  );
  const { updateLinks } = status;
  const update = useCallback(() => runUpdateAction(updateLinks), [updateLinks]);
  return { ...status, update };
}
