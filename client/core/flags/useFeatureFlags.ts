import { useSyncExternalStore } from 'react';
import { ENV } from '../env/env';
import { FeatureFlagsStore, UserStore } from '../stores/namedStores';
import {
  isFeatureFlagEnabled,
  isInternalEmail,
  resolveFeatureFlags,
  updateFeatureFlag,
  updateFeatureFlags,
  type EFeatureFlag,
  type FeatureFlags,
} from './featureFlags';

export interface FeatureFlagsState {
  /** The user's choices (defaults filled in); what the dialog shows. */
  flags: FeatureFlags;
  isInternalUser: boolean;
  isEnabled: (flag: EFeatureFlag) => boolean;
  updateFeatureFlags: typeof updateFeatureFlags;
  updateFeatureFlag: typeof updateFeatureFlag;
}

/** Whether the current service user is staff. */
export function isCurrentUserInternal(): boolean {
  return isInternalEmail(UserStore.get()?.email, ENV.internalEmailDomain);
}

function subscribe(listener: () => void): () => void {
  const stopFlags = FeatureFlagsStore.subscribe(listener);
  const stopUser = UserStore.subscribe(listener);
  return () => {
    stopFlags();
    stopUser();
  };
}

// The stores hand out the same object for unchanged storage, so the state is rebuilt only when
// the stored flags or the user actually change.
let lastStored: unknown = Symbol('none');
let lastInternal: boolean | undefined;
let lastState: FeatureFlagsState | undefined;

export function getFeatureFlagsState(): FeatureFlagsState {
  const stored = FeatureFlagsStore.get();
  const internal = isCurrentUserInternal();
  if (lastState && stored === lastStored && internal === lastInternal) return lastState;
  lastStored = stored;
  lastInternal = internal;
  lastState = {
    flags: resolveFeatureFlags(stored),
    isInternalUser: internal,
    isEnabled: (flag) => isFeatureFlagEnabled(flag, internal, stored),
    updateFeatureFlags,
    updateFeatureFlag,
  };
  return lastState;
}

/** Flag state of the current user, redrawn when the user or the stored flags change. */
export function useFeatureFlags(): FeatureFlagsState {
  return useSyncExternalStore(subscribe, getFeatureFlagsState, getFeatureFlagsState);
}

/** Whether a preview feature is on for the current user (always false outside staff). */
export function useFeatureFlag(flag: EFeatureFlag): boolean {
  return useFeatureFlags().isEnabled(flag);
}
