import { ENV } from '../env/env';

export type DownloadOs = 'macos' | 'windows';

export interface DesktopDownload {
  os: DownloadOs;
  /** "macOS (Universal)" or "Windows (64-bit)", in English; `labelKey` translates it. */
  label: string;
  labelKey: string;
  url: string;
}

export interface PrimaryDownload {
  download: DesktopDownload;
  /** "Download for macOS" or "Download for Windows". */
  label: string;
  labelKey: string;
}

/** Fetches the desktop download manifest (a JSON document with a "platforms" object). */
export async function getDesktopDownloads(
  url: string = ENV.desktopDownloadsManifestUrl,
): Promise<unknown> {
  const response = await fetch(url, { headers: { Accept: 'application/json' } });
  if (!response.ok) throw new Error(`Failed to fetch downloads: ${response.status}`);
  return (await response.json()) as unknown;
}

function platformUrl(manifest: unknown, platform: string): string | undefined {
  if (typeof manifest !== 'object' || manifest === null) return undefined;
  const platforms = (manifest as { platforms?: unknown }).platforms;
  if (typeof platforms !== 'object' || platforms === null) return undefined;
  const entry = (platforms as Record<string, unknown>)[platform];
  if (typeof entry !== 'object' || entry === null) return undefined;
  const url = (entry as { url?: unknown }).url;
  return typeof url === 'string' && url !== '' ? url : undefined;
}

/** The manifest's installers: the macOS archive is offered as its disk image. */
export function buildDesktopDownloads(manifest: unknown): DesktopDownload[] {
  const downloads: DesktopDownload[] = [];
  const mac = platformUrl(manifest, 'darwin-universal');
  if (mac) {
    downloads.push({
      os: 'macos',
      label: 'macOS (Universal)',
      labelKey: 'downloads.macos',
      url: mac.replace('.app.tar.gz', '.dmg'),
    });
  }
  const windows = platformUrl(manifest, 'windows-x86_64');
  if (windows) {
    downloads.push({
      os: 'windows',
      label: 'Windows (64-bit)',
      labelKey: 'downloads.windows',
      url: windows,
    });
  }
  return downloads;
}

export function browserOs(userAgent: string): DownloadOs | undefined {
  if (/iphone|ipad|ipod|android/i.test(userAgent)) return undefined;
  if (/macintosh|mac os x/i.test(userAgent)) return 'macos';
  if (/windows/i.test(userAgent)) return 'windows';
  return undefined;
}

/** The download for the browser's own operating system, when the manifest has one. */
export function pickPrimaryDownload(
  downloads: readonly DesktopDownload[],
  userAgent: string,
): PrimaryDownload | undefined {
  const os = browserOs(userAgent);
  const download = downloads.find((entry) => entry.os === os);
  if (!download) return undefined;
  return download.os === 'macos'
    ? { download, label: 'Download for macOS', labelKey: 'downloads.forMacos' }
    : { download, label: 'Download for Windows', labelKey: 'downloads.forWindows' };
}
