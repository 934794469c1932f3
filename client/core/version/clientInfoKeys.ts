/** Query-cache keys of the client-version answer and the desktop download manifest. */
export const clientInfoKeys = {
  all: ['client-info'] as const,
  clientVersion: () => ['client-info', 'client-version'] as const,
  /** The same answer fetched without a token (the signed-out sign-in screen). */
  clientVersionPublic: () => ['client-info', 'client-version', 'public'] as const,
  desktopDownloadLinks: () => ['client-info', 'desktop-download-links'] as const,
};
