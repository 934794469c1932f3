// @vitest-environment jsdom
import * as Sentry from '@sentry/react';
import { afterEach, describe, expect, it } from 'vitest';
import { getEnvConfig } from '../env/envConfig';
import { buildSentryOptions } from './sentrySdk';

const settings = getEnvConfig({
  runtime: {
    apiUrl: 'https://api.nimbrel.test',
    appStage: 'staging',
    sentryDsn: 'https://key@errors.test/1',
    sentryTracesSampleRate: '0.3',
  },
});

afterEach(() => Sentry.close(0));

/** Starts the SDK with these options; the returned list fills with each envelope it would send. */
function startCapturing(options: Sentry.BrowserOptions): string[] {
  const sent: string[] = [];
  Sentry.init({
    ...options,
    integrations: [],
    transport: () => ({
      send: async (envelope) => {
        sent.push(JSON.stringify(envelope));
        return {};
      },
      flush: async () => true,
    }),
  });
  return sent;
}

describe('error-reporting client settings', () => {
  it('follow the deployment', () => {
    const options = buildSentryOptions(settings, '1.138.0');
    expect(options).toMatchObject({
      dsn: 'https://key@errors.test/1',
      enabled: true,
      environment: 'staging',
      release: '1.138.0',
      transportOptions: { maxQueueSize: 30, bufferSize: 30 },
    });
    expect(options.integrations).toEqual(
      expect.arrayContaining([
        expect.objectContaining({ name: 'BrowserTracing' }),
        expect.objectContaining({ name: 'HttpClient' }),
      ]),
    );
    const sample = options.tracesSampler!;
    const context = (name: string, op?: string) => ({
      name,
      attributes: op ? { 'sentry.op': op } : {},
      inheritOrSampleWith: (rate: number) => rate,
    });
    expect(sample(context('/r/:roomId', 'navigation'))).toBe(1);
    expect(sample(context('GET /assets/a.woff2'))).toBe(0);
  });

  it('an event with a bearer header and a stream ticket leaves scrubbed', async () => {
    const sent = startCapturing(buildSentryOptions(settings, '1.138.0'));
    Sentry.captureEvent({
      message: 'request failed',
      request: {
        url: 'https://api.nimbrel.test/api/v1/notifications/stream?ticket=tk-42',
        headers: { Authorization: 'Bearer eyJsecret', 'X-Refresh-Token': 'r-1' },
      },
    });
    await Sentry.flush(500);
    const event = sent.find((text) => text.includes('request failed'));
    expect(event).toContain('stream?ticket=[Filtered]');
    expect(event).toContain('"Authorization":"[Filtered]"');
    expect(sent.join('\n')).not.toMatch(/eyJsecret|tk-42|r-1/);
  });

  it("names the shell's web engine on every report", async () => {
    const sent = startCapturing(
      buildSentryOptions(settings, '1.138.0', { name: 'WebKitGTK', version: '2.50.6' }),
    );
    Sentry.captureMessage('drawn wrongly');
    await Sentry.flush(500);
    const event = sent.find((text) => text.includes('drawn wrongly'));
    expect(event).toContain('"web_engine":"WebKitGTK 2.50.6"');
    expect(event).toContain('"web_engine":{"name":"WebKitGTK","version":"2.50.6"}');
  });
});
