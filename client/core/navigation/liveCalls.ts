import { EFeatureFlag, getFeatureFlagsState, useFeatureFlag } from '../flags';

/** Whether live calls (the navigation item and the live rooms) are available to this user. */
export function isLiveCallsEnabled(): boolean {
  return getFeatureFlagsState().isEnabled(EFeatureFlag.EnableLiveChat);
}

/** `isLiveCallsEnabled`, redrawn when the user or the stored flags change. */
export function useIsLiveCallsEnabled(): boolean {
  return useFeatureFlag(EFeatureFlag.EnableLiveChat);
}
