import { afterEach, describe, expect, it, vi } from 'vitest';
import { getEnvConfig } from '../env/envConfig';
import type * as SentrySdk from './sentrySdk';

const started = vi.hoisted(() => ({ calls: [] as unknown[][], captured: [] as unknown[] }));
vi.mock('./sentrySdk', async (importActual) => ({
  ...(await importActual<typeof SentrySdk>()),
  startSdk: (...args: unknown[]) => started.calls.push(args),
  captureException: (error: unknown) => started.captured.push(error),
}));

const { captureException, initSentry, isSentryEnabled, resetSentryForTests } =
  await import('./sentry');

const env = (sentryDsn: string) => getEnvConfig({ runtime: { sentryDsn } });

afterEach(() => {
  resetSentryForTests();
  started.calls = [];
  started.captured = [];
});

describe('initSentry', () => {
  it('without a DSN: disabled, nothing started, errors dropped', async () => {
    expect(isSentryEnabled(env(''))).toBe(false);
    expect(isSentryEnabled(env('   '))).toBe(false);
    initSentry(env(''));
    captureException(new Error('ignored'));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(started).toEqual({ calls: [], captured: [] });
  });

  it('starts once, and reports errors raised before the SDK had loaded', async () => {
    const settings = env('https://key@errors.test/1');
    expect(isSentryEnabled(settings)).toBe(true);
    initSentry(settings);
    const early = new Error('early');
    captureException(early);
    initSentry(settings);
    await vi.waitFor(() => expect(started.captured).toEqual([early]), { timeout: 10_000 });
    // In a browser there is no shell engine to name.
    expect(started.calls).toEqual([[settings, '1.138.0', undefined]]);
  });
});
