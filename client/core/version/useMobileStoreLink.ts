import { useQuery } from '@tanstack/react-query';
import { queryClient } from '../query/queryCache';
import { clientInfoKeys } from './clientInfoKeys';
import { getClientVersionPublic } from './clientVersionApi';

const STORE_LINK_FRESH_MS = 600_000;

export type PhoneOs = 'ios' | 'android';

export interface MobileStoreLink {
  os: PhoneOs;
  /** "Download on the App Store" or "Get it on Google Play", in English; `labelKey` translates it. */
  label: string;
  labelKey: string;
  url: string;
}

export function phoneOs(userAgent: string): PhoneOs | undefined {
  if (/iphone|ipad|ipod/i.test(userAgent)) return 'ios';
  if (/android/i.test(userAgent)) return 'android';
  return undefined;
}

export function storeLinkFor(os: PhoneOs, url: string): MobileStoreLink {
  return os === 'ios'
    ? { os, url, label: 'Download on the App Store', labelKey: 'downloads.appStore' }
    : { os, url, label: 'Get it on Google Play', labelKey: 'downloads.googlePlay' };
}

/**
 * On a phone browser, the store page of the phone app (the version answer's web link for that
 * platform); undefined elsewhere, while loading, and when the answer has no link.
 */
export function useMobileStoreLink(
  userAgent: string = typeof navigator === 'undefined' ? '' : navigator.userAgent,
): MobileStoreLink | undefined {
  const os = phoneOs(userAgent);
  const { data } = useQuery(
    {
      queryKey: clientInfoKeys.clientVersionPublic(),
      queryFn: getClientVersionPublic,
      enabled: os !== undefined,
      staleTime: STORE_LINK_FRESH_MS,
      refetchOnWindowFocus: false,
      meta: { persist: false },
    },
    queryClient,
  );
  const url = os ? data?.updateLinks[os]?.webLink : undefined;
  return os && url ? storeLinkFor(os, url) : undefined;
}
