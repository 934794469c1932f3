// The client's only way to the desktop shell. Outside the shell each call falls back to what a
// browser can do on its own.
export { getAppVersion } from './appVersion';
export {
  CONNECTORS_RETURN_URL,
  PEOPLE_RETURN_URL,
  isReturnLink,
  waitForDeepLinkReturn,
  type DeepLinkReturn,
  type DeepLinkWaitOptions,
} from './deepLinkReturn';
export { isExternalUrl, normalizeUrl, openExternalUrl, openInNewContext } from './externalUrl';
export { getHostBridge, HOST_EVENT, HOST_OP, invokeHost, onHostEvent } from './hostBridge';
export type { HostBridge, HostEventListener } from './hostBridge';
export { installExternalLinkInterception, interceptExternalLinks } from './linkInterception';
export { getWebEngine, type WebEngine } from './webEngine';
export {
  closeWindow,
  isWindowMaximized,
  maximizeWindow,
  minimizeWindow,
  startWindowDragging,
  toggleWindowMaximized,
  unmaximizeWindow,
} from './windowControls';
export {
  DRAG_REGION_ATTRIBUTE,
  HostTitleArea,
  MacDragArea,
  TITLE_AREA_HEIGHT,
  WindowsTitleBar,
} from './TitleArea';
