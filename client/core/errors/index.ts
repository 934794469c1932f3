export { initErrorReporting, registerNavigationWithErrorReporting } from './initErrorReporting';
export { navigationIntegration, routeName, type NavigableRouter } from './navigationIntegration';
export {
  hasIndexedDb,
  isReportingConfigured,
  MAX_QUEUED_EVENTS,
  releaseName,
  tracePropagationTargets,
} from './reportingSettings';
export { FILTERED, scrubBreadcrumb, scrubEvent, scrubHeaders, scrubText } from './scrubbing';
export { captureExceptionOnce } from './reportOnce';
export { captureException, initSentry, isSentryEnabled } from './sentry';
export { sampleTrace, type TraceSamplingInput } from './traceSampling';
export { wrapRootLayout } from './wrapRootLayout';
