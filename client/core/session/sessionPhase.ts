import type { SessionState } from './sessionStore';

/** Where the window's session stands; the signed-in gate and its screens follow it. */
export const ESessionPhase = {
  /** The identity provider has not settled yet. */
  Loading: 'loading',
  /** The provider reported an error (a failed sign-in callback). */
  ProviderError: 'provider-error',
  SignedOut: 'signed-out',
  /** The service could not be reached while the session was set up. */
  NetworkError: 'network-error',
  /** Another account is being made active; the client reloads as it. */
  SwitchingAccount: 'switching-account',
  /** Token, service user and account record are being set up and stored. */
  Initializing: 'initializing',
  AccountDeleted: 'account-deleted',
  /** Everything is stored: the signed-in area may open. */
  SignedIn: 'signed-in',
} as const;
export type ESessionPhase = (typeof ESessionPhase)[keyof typeof ESessionPhase];

/** The phase of a session state. Pure: the same state always gives the same phase. */
export function sessionPhase(state: SessionState): ESessionPhase {
  if (state.isLoading) return ESessionPhase.Loading;
  if (state.error) return ESessionPhase.ProviderError;
  if (!state.isAuthenticated) return ESessionPhase.SignedOut;
  if (state.networkError) return ESessionPhase.NetworkError;
  // A switch ends in a reload; it may start before the session was set up (signing in again to
  // an account that is already stored), and then says so rather than showing a bare spinner.
  if (state.isSwitchingAccount) return ESessionPhase.SwitchingAccount;
  if (!state.isInitialized) return ESessionPhase.Initializing;
  if (state.isAccountDeleted) return ESessionPhase.AccountDeleted;
  return ESessionPhase.SignedIn;
}
