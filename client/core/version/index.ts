export { getAppVersion } from './appVersion';
export { clientInfoKeys } from './clientInfoKeys';
export {
  CLIENT_VERSION_PATH,
  getClientVersion,
  getClientVersionPublic,
  parseClientVersionAnswer,
  type ClientVersionInfo,
  type UpdateLinks,
} from './clientVersionApi';
export {
  browserOs,
  buildDesktopDownloads,
  getDesktopDownloads,
  pickPrimaryDownload,
  type DesktopDownload,
  type DownloadOs,
  type PrimaryDownload,
} from './desktopDownloads';
export { DownloadDesktopApp, SignInDownloads } from './DownloadDesktopApp';
export { getDismissedUpdateVersion, setDismissedUpdateVersion } from './dismissedUpdateVersion';
export { runUpdateAction } from './updateAction';
export { UpdateAvailablePopup } from './UpdateAvailablePopup';
export { UpdateDialogs } from './UpdateDialogs';
export { UpdateRequiredDialog } from './UpdateRequiredDialog';
export { useDesktopDownloads, type DesktopDownloadsState } from './useDesktopDownloads';
export {
  phoneOs,
  storeLinkFor,
  useMobileStoreLink,
  type MobileStoreLink,
  type PhoneOs,
} from './useMobileStoreLink';
export { useVersionCheck, type VersionCheck } from './useVersionCheck';
export {
  computeVersionStatus,
  shouldShowUpdatePopup,
  toSemVer,
  type VersionStatus,
} from './versionCheck';
