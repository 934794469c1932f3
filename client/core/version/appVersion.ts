// The version check and error reports read the running build's version from the host when there
// is one (the desktop shell), else from the client's manifest.
export { getAppVersion } from '../host/appVersion';
