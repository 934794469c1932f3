export { FetchError, isFetchError, type FetchErrorInit } from './FetchError';
export {
  apiBaseUrl,
  isAppApiUrl,
  resolveApiUrl,
  resolveWebSocketUrl,
  versionedPath,
  versionedWsPath,
} from './apiPaths';
export { apiRequest, type ApiRequestOptions, type ResponseSelector } from './apiRequest';
export { arrayBufferFetcher, fileFetcher, textFetcher, type FileSource } from './fetchers';
export {
  isPrimitive,
  keysToCamelCase,
  keysToSnakeCase,
  type CamelCaseOptions,
} from './keyConversion';
export { DEFAULT_REQUEST_TIMEOUT_MS } from './requestLifetime';
export {
  clearSessionHooks,
  forceRefreshToken,
  getAccessToken,
  readAccessToken,
  setAccessTokenGetter,
  setForceRefreshHandler,
  setLogoutHandler,
  type AccessTokenGetter,
  type ForceRefreshHandler,
  type LogoutHandler,
} from './sessionHooks';
