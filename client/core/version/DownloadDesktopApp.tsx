import { isWeb } from '../env/platform';
import { openExternalUrl } from '../host/externalUrl';
import { useTranslation } from '../i18n/useTranslation';
import { Button } from '../ui/Button';
import { IconButton } from '../ui/IconButton';
import { Menu, MenuItem } from '../ui/Menu';
import { useDesktopDownloads } from './useDesktopDownloads';
import { phoneOs, useMobileStoreLink } from './useMobileStoreLink';

function open(url: string): void {
  void openExternalUrl(url);
}

/**
 * The browser's download item: the download for this computer's system when there is one,
 * otherwise a menu of every download. Nothing in the desktop build, while loading or after an
 * error. `compact` draws it as an icon button (the navigation bar). Elsewhere the button names the
 * system ("Download for macOS"); the sign-in screen says "Download desktop app" (`wording`
 * "generic").
 */
export function DownloadDesktopApp({
  compact = false,
  inBrowser,
  wording = 'system',
}: {
  compact?: boolean;
  inBrowser?: boolean;
  wording?: 'system' | 'generic';
}) {
  const { t } = useTranslation();
  const { downloads, primary } = useDesktopDownloads(inBrowser);
  const generic = t('downloads.desktopApp', 'Download desktop app');
  if (primary) {
    const label = wording === 'generic' ? generic : t(primary.labelKey, primary.label);
    const onClick = () => open(primary.download.url);
    return compact ? (
      <IconButton
        icon="download"
        label={label}
        tooltip="right"
        data-testid="download-desktop-app"
        onClick={onClick}
      />
    ) : (
      <Button
        icon="download"
        title={t(primary.labelKey, primary.label)}
        data-testid="download-desktop-app"
        onClick={onClick}
      >
        {label}
      </Button>
    );
  }
  if (downloads.length === 0) return null;
  return (
    <Menu
      side={compact ? 'right' : 'bottom'}
      align="end"
      trigger={
        compact ? (
          <IconButton
            icon="download"
            label={generic}
            tooltip={false}
            data-testid="download-desktop-app"
          />
        ) : (
          <Button icon="download" data-testid="download-desktop-app">
            {generic}
          </Button>
        )
      }
    >
      {downloads.map((download) => (
        <MenuItem key={download.os} icon="download" onSelect={() => open(download.url)}>
          {t(download.labelKey, download.label)}
        </MenuItem>
      ))}
    </Menu>
  );
}

/**
 * What the sign-in screen offers in a browser besides signing in: on a phone the store page of
 * the phone app, elsewhere the desktop app. Nothing in the desktop build.
 */
export function SignInDownloads({
  inBrowser,
  userAgent = typeof navigator === 'undefined' ? '' : navigator.userAgent,
}: {
  inBrowser?: boolean;
  userAgent?: string;
}) {
  const { t } = useTranslation();
  const browser = inBrowser ?? isWeb();
  const onPhone = browser && phoneOs(userAgent) !== undefined;
  // The store link is looked up only on a phone; any other agent text leaves the query off.
  const store = useMobileStoreLink(onPhone ? userAgent : '');
  if (!browser) return null;
  if (onPhone) {
    if (!store) return null;
    return (
      <Button data-testid="mobile-store-link" onClick={() => open(store.url)}>
        {t(store.labelKey, store.label)}
      </Button>
    );
  }
  return <DownloadDesktopApp inBrowser wording="generic" />;
}
