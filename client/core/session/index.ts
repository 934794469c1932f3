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
export {
  SessionProvider,
  useSessionPhase,
  useSessionService,
  useSessionState,
} from './SessionContext';
export { ESessionPhase, sessionPhase } from './sessionPhase';
export { SessionService } from './sessionService';
export { takeAccountSwitchGreeting } from './sessionFlags';
export type { LoginOptions } from './signInRedirect';
export { sessionStore, type SessionState } from './sessionStore';
export { SignedInArea } from './SignedInArea';
export { windowSessionService } from './windowSession';
