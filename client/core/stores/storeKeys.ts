/** Every key this client keeps in the page's storage. */

// Values of named stores.
export const CURRENT_USER_KEY = 'currentUser';
export const SESSION_CURRENT_USER_KEY = 'session_currentUser';
export const FEATURE_FLAGS_KEY = 'featureFlags';
export const ACTIVE_WORKSPACE_ID_KEY = 'activeWorkspaceId';
export const DRAFTS_KEY = 'drafts';
export const COLOR_MODE_KEY = 'colorMode';
export const ENTER_KEY_BEHAVIOR_KEY = 'enterKeyBehavior';
export const LANGUAGE_KEY = 'language';
export const RECENT_EMOJIS_KEY = 'emoji_picker_recent_emojis';
/** Per user: agent questions already answered (question id and answer), oldest first. */
export const ANSWERED_QUESTIONS_KEY = 'answeredQuestions';

// Accounts and sign-in (local unless named "session").
export const MULTI_ACCOUNTS_KEY = 'multiAccounts';
export const ACTIVE_ACCOUNT_ID_KEY = 'activeAccountId';
export const SESSION_ACTIVE_ACCOUNT_ID_KEY = 'session_activeAccountId';
/** Session flags holding the plain text "true" while set. */
export const ADD_ACCOUNT_IN_PROGRESS_KEY = 'ADD_ACCOUNT_IN_PROGRESS';
export const JUST_LOGGED_IN_KEY = 'JUST_LOGGED_IN';
export const ACCOUNT_SWITCH_TOAST_KEY = 'ACCOUNT_SWITCH_TOAST';
/** Followed by the account id; holds the identity provider's cache entries. */
export const IDENTITY_SESSION_KEY_PREFIX = '@@nimbrel_sdk_session@@::';
/** Plain text: the identity-provider domain. */
export const AUTH0_URL_MIGRATION_DOMAIN_KEY = 'nimbrel_auth0_url_migration_domain';

// Other local values.
export const PENDING_NOTIFICATION_ROUTE_KEY = 'pendingNotificationRoute';
export const UPDATE_POPUP_DISMISSED_VERSION_KEY = 'update-popup-dismissed-version';
/** The persisted query cache. */
export const CACHE_STORAGE_KEY = 'nimbrel-rq-cache';
