import { useTranslation } from '../i18n/useTranslation';
import { Button } from '../ui/Button';
import { IconButton } from '../ui/IconButton';
import { Menu, MenuItem } from '../ui/Menu';
import { openOutside } from './openOutside';
import { useDesktopDownloads } from './useDesktopDownloads';

function open(url: string): void {
  openOutside(url).catch((error: unknown) =>
    console.error('[Downloads] Could not open the download:', error),
  );
}

/**
 * The browser's download item: the download for this computer's system when there is one,
 * otherwise a menu of every download. Nothing in the desktop build, while loading or after an
 * error. `compact` draws it as an icon button (the navigation bar).
 */
export function DownloadDesktopApp({ compact = false }: { compact?: boolean }) {
  const { t } = useTranslation();
  const { downloads, primary } = useDesktopDownloads();
  if (primary) {
    const label = t(primary.labelKey, primary.label);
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
      <Button icon="download" data-testid="download-desktop-app" onClick={onClick}>
        {label}
      </Button>
    );
  }
  if (downloads.length === 0) return null;
  const label = t('downloads.desktopApp', 'Download desktop app');
  return (
    <Menu
      side={compact ? 'right' : 'bottom'}
      align="end"
      trigger={
        compact ? (
          <IconButton
            icon="download"
            label={label}
            tooltip={false}
            data-testid="download-desktop-app"
          />
        ) : (
          <Button icon="download" data-testid="download-desktop-app">
            {label}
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
