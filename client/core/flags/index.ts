export {
  DEFAULT_FEATURE_FLAGS,
  EFeatureFlag,
  FEATURE_FLAGS_CONTENT,
  filterFeatureFlags,
  getDefaultFeatureFlags,
  isFeatureFlag,
  isFeatureFlagEnabled,
  isInternalEmail,
  readFeatureFlags,
  resolveFeatureFlags,
  updateFeatureFlag,
  updateFeatureFlags,
  type FeatureFlagContent,
  type FeatureFlags,
} from './featureFlags';
export { ManagePreviewFeaturesDialog } from './ManagePreviewFeaturesDialog';
export { PreviewFeaturesButton } from './PreviewFeaturesButton';
export {
  getFeatureFlagsState,
  isCurrentUserInternal,
  useFeatureFlag,
  useFeatureFlags,
  type FeatureFlagsState,
} from './useFeatureFlags';
