import { useTranslation } from '../i18n/useTranslation';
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
 * error.
 */
export function DownloadDesktopApp() {
  const { t } = useTranslation();
  const { downloads, primary } = useDesktopDownloads();
  if (primary) {
    const label = t(primary.labelKey, primary.label);
    return (
      <button
        type="button"
        title={label}
        aria-label={label}
        data-testid="download-desktop-app"
        onClick={() => open(primary.download.url)}
      >
        {label}
      </button>
    );
  }
  if (downloads.length === 0) return null;
  return (
    <details data-testid="download-desktop-app">
      <summary>{t('downloads.desktopApp', 'Download desktop app')}</summary>
      <ul style={{ margin: 0, paddingLeft: 16 }}>
        {downloads.map((download) => (
          <li key={download.os}>
            <button type="button" onClick={() => open(download.url)}>
              {t(download.labelKey, download.label)}
            </button>
          </li>
        ))}
      </ul>
    </details>
  );
}
