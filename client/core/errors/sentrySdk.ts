import * as Sentry from '@sentry/react';
import type { EnvConfig } from '../env/envConfig';
import type { WebEngine } from '../host/webEngine';
import {
  hasIndexedDb,
  isReportingConfigured,
  MAX_QUEUED_EVENTS,
  releaseName,
  tracePropagationTargets,
} from './reportingSettings';
import { scrubBreadcrumb, scrubEvent } from './scrubbing';
import { sampleTrace } from './traceSampling';

// The offline transport reads `maxQueueSize`, the plain one `bufferSize`.
const QUEUE_LIMITS = { maxQueueSize: MAX_QUEUED_EVENTS, bufferSize: MAX_QUEUED_EVENTS };

// Loaded only when a DSN is configured, so builds without reporting never fetch the SDK.

/** The error-reporting client's settings for this deployment. */
export function buildSentryOptions(
  env: EnvConfig,
  version: string | undefined,
  engine?: WebEngine,
): Sentry.BrowserOptions {
  const enabled = isReportingConfigured(env);
  return {
    // In the desktop shell, every report names the engine that drew the page: a rendering fault
    // often belongs to one engine version, and the user-agent text does not tell them apart.
    initialScope: engine
      ? {
          tags: { web_engine: `${engine.name} ${engine.version}` },
          contexts: { web_engine: { name: engine.name, version: engine.version } },
        }
      : undefined,
    dsn: env.sentryDsn,
    enabled,
    environment: env.appStage,
    release: releaseName(version),
    transport: hasIndexedDb()
      ? Sentry.makeBrowserOfflineTransport(Sentry.makeFetchTransport)
      : Sentry.makeFetchTransport,
    transportOptions: QUEUE_LIMITS,
    integrations: [
      // Navigations are started by the router registration below, named by route pattern.
      Sentry.browserTracingIntegration({ instrumentNavigation: false }),
      Sentry.httpClientIntegration(),
    ],
    // Failed-request reports keep their headers (scrubbed below before sending); cookies, user
    // details and bodies are never collected.
    dataCollection: { userInfo: false, cookies: false, httpBodies: [] },
    tracePropagationTargets: tracePropagationTargets(env.apiUrl),
    tracesSampler: (context) =>
      sampleTrace(
        {
          name: context.name,
          parentSampled: context.parentSampled,
          attributes: context.attributes,
        },
        env.sentryTracesSampleRate,
      ),
    beforeSend: (event) => scrubEvent(event),
    beforeSendTransaction: (event) => scrubEvent(event),
    beforeBreadcrumb: (breadcrumb) => scrubBreadcrumb(breadcrumb),
  };
}

export function startSdk(
  env: EnvConfig,
  version: string | undefined,
  engine: WebEngine | undefined,
): void {
  Sentry.init(buildSentryOptions(env, version, engine));
}

export function captureException(error: unknown, componentStack?: string): void {
  Sentry.captureException(
    error,
    componentStack ? { contexts: { react: { componentStack } } } : undefined,
  );
}

/** A navigation trace named by the route pattern (ids stay out of the name). */
export function startNavigation(name: string): void {
  const client = Sentry.getClient();
  if (!client) return;
  Sentry.startBrowserTracingNavigationSpan(client, {
    name,
    op: 'navigation',
    attributes: { 'sentry.source': 'route' },
  });
}

/** The root view's first render, as the SDK's React profiler would record it. */
export function recordRootMount(name: string, startMs: number, endMs: number): void {
  const origin = performance.timeOrigin;
  Sentry.startInactiveSpan({
    name,
    op: 'ui.react.mount',
    startTime: (origin + startMs) / 1000,
    onlyIfParent: true,
  }).end((origin + endMs) / 1000);
}
