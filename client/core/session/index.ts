// What the rest of the client uses of sign-in and accounts.
export { getAccountIdFromUser, type ProviderUser } from '../auth/accountId';
export { accountDisplay, type AccountDisplay, type AccountRecord } from '../auth/accounts';
export {
  AccountDeletedError,
  LegacyUserIdError,
  TOKEN_TIMEOUT_MS,
  TokenTimeoutError,
} from '../auth/errors';
export { addPreLogoutCleanup } from '../auth/preLogoutCleanups';
export { readSnapshotAccessToken } from '../auth/sdkSession';
export { restoreUser, upsertUser } from '../auth/userApi';
export { AccountMenuEntries } from './AccountMenuEntries';
export { AccountSwitchGreeting } from './AccountSwitchGreeting';
export { SessionProvider, useSessionService, useSessionState } from './SessionContext';
export { SessionService, takeAccountSwitchGreeting, type LoginOptions } from './sessionService';
export { sessionStore, type SessionState } from './sessionStore';
export { SignedInArea } from './SignedInArea';
export { windowSessionService } from './windowSession';
