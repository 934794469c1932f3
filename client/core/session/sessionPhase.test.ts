import { describe, expect, it } from 'vitest';
import { ESessionPhase, sessionPhase } from './sessionPhase';
import { INITIAL_SESSION_STATE, type SessionState } from './sessionStore';

const signedIn: SessionState = {
  ...INITIAL_SESSION_STATE,
  isLoading: false,
  isAuthenticated: true,
  user: { sub: 'email|a' },
  isInitialized: true,
};

describe('sessionPhase', () => {
  it.each<[string, Partial<SessionState>, ESessionPhase]>([
    ['the provider still loading', { ...INITIAL_SESSION_STATE }, ESessionPhase.Loading],
    [
      'a failed callback, even with a cached user',
      { error: new Error('x') },
      ESessionPhase.ProviderError,
    ],
    ['no user', { isAuthenticated: false, user: null }, ESessionPhase.SignedOut],
    [
      'an unreachable service before the set-up ends',
      { isInitialized: false, networkError: new Error('x') },
      ESessionPhase.NetworkError,
    ],
    ['the set-up under way', { isInitialized: false }, ESessionPhase.Initializing],
    [
      'a switch started while setting up',
      { isInitialized: false, isSwitchingAccount: true },
      ESessionPhase.SwitchingAccount,
    ],
    [
      'a switch from a signed-in screen',
      { isSwitchingAccount: true },
      ESessionPhase.SwitchingAccount,
    ],
    ['a deleted account', { isAccountDeleted: true }, ESessionPhase.AccountDeleted],
    ['everything stored', {}, ESessionPhase.SignedIn],
  ])('%s', (_case, patch, phase) => {
    expect(sessionPhase({ ...signedIn, ...patch })).toBe(phase);
  });
});
