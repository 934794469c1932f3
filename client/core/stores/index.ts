export { ColorModeStore, type ColorMode, type ColorModePreference } from './colorModeStore';
export {
  createSessionStore,
  createStore,
  createUserStore,
  oneOf,
  withFallback,
  type DeepPartial,
  type Store,
  type StoreCodec,
  type StoreListener,
} from './createStore';
export { getCurrentServiceUserId } from './currentUser';
export { deepMerge } from './deepMerge';
export {
  getSessionItem,
  getSessionText,
  getSharedItem,
  getSharedText,
  getUserItem,
  getUserKey,
  removeMirroredItem,
  removeSessionItem,
  removeSharedItem,
  removeUserItem,
  setMirroredItem,
  setSessionItem,
  setSessionText,
  setSharedItem,
  setSharedText,
  setUserItem,
  updateSharedItem,
  updateUserItem,
} from './directAccess';
export { migrateLegacyStorageOnce } from './migrateLegacyStorageOnce';
export {
  ActiveWorkspaceIdStore,
  DraftsStore,
  EnterKeyBehaviorStore,
  FeatureFlagsStore,
  FOLLOW_DEVICE_LANGUAGE,
  LanguageStore,
  RecentEmojisStore,
  UserStore,
  type EnterKeyBehavior,
  type StoredServiceUser,
} from './namedStores';
export { configureStorageBackends, type StorageBackends } from './storageBackends';
export * from './storeKeys';
