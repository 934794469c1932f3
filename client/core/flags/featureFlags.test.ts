import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setSessionItem } from '../stores/directAccess';
import { FeatureFlagsStore } from '../stores/namedStores';
import { configureStorageBackends } from '../stores/storageBackends';
import { installMemoryStorage } from '../stores/testing';
import {
  DEFAULT_FEATURE_FLAGS,
  EFeatureFlag,
  isInternalEmail,
  readFeatureFlags,
  updateFeatureFlag,
  updateFeatureFlags,
} from './featureFlags';
import { getFeatureFlagsState } from './useFeatureFlags';

const ALL_FLAGS = Object.values(EFeatureFlag);

function signIn(email: string | undefined) {
  setSessionItem('session_currentUser', email === undefined ? { id: 'u1' } : { id: 'u1', email });
}

beforeEach(() => {
  installMemoryStorage();
});
afterEach(() => configureStorageBackends(undefined));

describe('feature flag gating', () => {
  const onlyConnectors = Object.fromEntries(
    ALL_FLAGS.map((flag) => [flag, flag === EFeatureFlag.EnableConnectors]),
  );
  const everythingOn = Object.fromEntries(ALL_FLAGS.map((flag) => [flag, true]));
  it.each<[string, string | undefined, Record<string, boolean> | undefined, object]>([
    [
      'internal user, nothing stored: connectors only',
      'ana@nimbrel.test',
      undefined,
      onlyConnectors,
    ],
    ['internal user, domain in other letter case', 'Ana@NIMBREL.Test', undefined, onlyConnectors],
    ['internal user, stored choices win', 'ana@nimbrel.test', everythingOn, everythingOn],
    [
      'internal user, a stored object lacking a flag uses its default',
      'ana@nimbrel.test',
      { EnableDevMode: true },
      { ...onlyConnectors, EnableDevMode: true },
    ],
    [
      'outside user: every flag off whatever is stored',
      'bo@example.com',
      everythingOn,
      Object.fromEntries(ALL_FLAGS.map((flag) => [flag, false])),
    ],
    [
      'a look-alike domain is not internal',
      'eve@evilnimbrel.test',
      everythingOn,
      Object.fromEntries(ALL_FLAGS.map((flag) => [flag, false])),
    ],
    [
      'no e-mail is not internal',
      undefined,
      everythingOn,
      Object.fromEntries(ALL_FLAGS.map((flag) => [flag, false])),
    ],
  ])('%s', (_name, email, stored, expected) => {
    signIn(email);
    if (stored) FeatureFlagsStore.set(stored);
    const state = getFeatureFlagsState();
    expect(Object.fromEntries(ALL_FLAGS.map((flag) => [flag, state.isEnabled(flag)]))).toEqual(
      expected,
    );
  });

  it('nobody signed in is not internal', () => {
    expect(getFeatureFlagsState().isInternalUser).toBe(false);
    expect(isInternalEmail('', 'nimbrel.test')).toBe(false);
    expect(isInternalEmail('a@nimbrel.test', '')).toBe(false);
  });
});

describe('stored flags', () => {
  beforeEach(() => signIn('ana@nimbrel.test'));

  it('reads an unknown stored name as absent and drops it on the next write', () => {
    FeatureFlagsStore.set({ Foo: true, EnableLiveChat: true });
    expect(readFeatureFlags()).toEqual({ ...DEFAULT_FEATURE_FLAGS, EnableLiveChat: true });
    updateFeatureFlag(EFeatureFlag.EnableDevMode, true);
    expect(FeatureFlagsStore.get()).toEqual({ EnableLiveChat: true, EnableDevMode: true });
  });

  it('updateFeatureFlag starts from the defaults and ignores names that are not flags', () => {
    updateFeatureFlag('Foo', true);
    expect(FeatureFlagsStore.get()).toBeUndefined();
    updateFeatureFlag(EFeatureFlag.EnableConnectors, false);
    expect(FeatureFlagsStore.get()).toEqual({ ...DEFAULT_FEATURE_FLAGS, EnableConnectors: false });
  });

  it('updateFeatureFlags keeps only known names with boolean values', () => {
    updateFeatureFlags({ EnableDevMode: true, Foo: true, EnableLiveChat: 'yes' as never });
    expect(FeatureFlagsStore.get()).toEqual({ EnableDevMode: true });
  });

  it('hands out the same state until the flags or the user change', () => {
    const first = getFeatureFlagsState();
    expect(getFeatureFlagsState()).toBe(first);
    updateFeatureFlag(EFeatureFlag.EnableDevMode, true);
    const second = getFeatureFlagsState();
    expect(second).not.toBe(first);
    expect(second.isEnabled(EFeatureFlag.EnableDevMode)).toBe(true);
    signIn('ana@example.com');
    expect(getFeatureFlagsState().isEnabled(EFeatureFlag.EnableDevMode)).toBe(false);
  });
});
