import {
  createSessionStore,
  createStore,
  createUserStore,
  oneOf,
  withFallback,
} from './createStore';
import {
  ACTIVE_WORKSPACE_ID_KEY,
  CURRENT_USER_KEY,
  DRAFTS_KEY,
  ENTER_KEY_BEHAVIOR_KEY,
  FEATURE_FLAGS_KEY,
  LANGUAGE_KEY,
  RECENT_EMOJIS_KEY,
  SESSION_CURRENT_USER_KEY,
} from './storeKeys';

/** The service user record as stored; its owners give it a fuller type. */
export interface StoredServiceUser {
  id: string;
  [field: string]: unknown;
}

export type EnterKeyBehavior = 'send' | 'newline';

/** Language code, or this value to follow the device. */
export const FOLLOW_DEVICE_LANGUAGE = 'follow-device';

const NO_DRAFTS: Readonly<Record<string, unknown>> = Object.freeze({});
const NO_RECENT_EMOJIS: readonly unknown[] = Object.freeze([]);

/** The signed-in service user of this window, seeded from the shared one. */
export const UserStore = createSessionStore<StoredServiceUser>(
  CURRENT_USER_KEY,
  SESSION_CURRENT_USER_KEY,
);

/** Flag name → value as last fetched; absent until fetched (the flags apply their defaults). */
export const FeatureFlagsStore = createUserStore<Record<string, boolean>>(FEATURE_FLAGS_KEY);

export const ActiveWorkspaceIdStore = createUserStore<string>(ACTIVE_WORKSPACE_ID_KEY);

/** Draft key → draft. */
export const DraftsStore = createUserStore(
  DRAFTS_KEY,
  withFallback<Record<string, unknown>>(NO_DRAFTS),
);

export const EnterKeyBehaviorStore = createUserStore(
  ENTER_KEY_BEHAVIOR_KEY,
  oneOf(['send', 'newline'] as const, 'send'),
);

export const LanguageStore = createUserStore(
  LANGUAGE_KEY,
  withFallback<string>(FOLLOW_DEVICE_LANGUAGE),
);

export const RecentEmojisStore = createStore(
  RECENT_EMOJIS_KEY,
  withFallback<readonly unknown[]>(NO_RECENT_EMOJIS),
);
