import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium } from '../support/chromium';
import { waitFor } from '../support/process';
import { startService, type Service } from '../support/service';
import { serveClient } from '../support/static-server';

// Credentials that must never reach the error-report service in clear.
const TOKEN = 'e2e-secret-bearer-token-5f1c';
const TICKET = 'e2e-secret-ticket-93ab';

interface EnvelopeItem {
  header: { type: string };
  payload?: unknown;
}
interface KeptReport {
  items: EnvelopeItem[];
}
interface ReportEvent {
  message?: string;
  exception?: { values?: { value?: string }[] };
  request?: { url?: string; headers?: Record<string, string> };
  breadcrumbs?: { category?: string; data?: { url?: string } }[];
}

describe('error reports leave the client scrubbed', () => {
  let browser: Browser;
  let client: Awaited<ReturnType<typeof serveClient>>;
  let service: Service;
  let dsn = '';

  const readReports = async (): Promise<KeptReport[]> => {
    const res = await fetch(`${service.origin}/__test/error-reports`);
    const body = (await res.json()) as { dsn: string; reports: KeptReport[] };
    return body.reports;
  };
  const keptEvents = async (): Promise<ReportEvent[]> =>
    (await readReports()).flatMap((report) =>
      report.items
        .filter((item) => item.header.type === 'event')
        .map((item) => item.payload as ReportEvent),
    );

  beforeAll(async () => {
    // The page's origin must be known before the stand-in starts (its CORS list), and the DSN
    // only after: the settings are read per page load.
    client = await serveClient(() => ({
      apiUrl: service.origin,
      auth0Domain: service.origin,
      desktopDownloadsManifestUrl: `${service.origin}/downloads/manifest.json`,
      sentryDsn: dsn,
      sentryTracesSampleRate: '0',
    }));
    [browser, service] = await Promise.all([
      launchChromium(),
      startService({ allowOrigins: [client.origin] }),
    ]);
    const listing = (await (await fetch(`${service.origin}/__test/error-reports`)).json()) as {
      dsn: string;
    };
    dsn = listing.dsn;
  });
  afterAll(async () => {
    await browser?.close();
    await client?.close();
    await service?.close();
  });

  it('filters the bearer token and the stream ticket of a failed request and its breadcrumb', async () => {
    const page: Page = await browser.newPage();
    await page.goto(`${client.origin}/login`);
    await page.getByTestId('login-screen').waitFor({ timeout: 60_000 });
    // Reporting loads its SDK on its own; it watches requests once it has wrapped fetch.
    await page.waitForFunction(
      () => '__sentry_original__' in (window.fetch as unknown as Record<string, unknown>),
      undefined,
      { timeout: 60_000 },
    );

    // A stream request carrying both credentials fails on the service's side...
    const status = await page.evaluate(
      async ([api, token, ticket]) => {
        const res = await fetch(`${api}/__test/status/503?stream=notifications&ticket=${ticket}`, {
          headers: { Authorization: `Bearer ${token}` },
        });
        return res.status;
      },
      [service.origin, TOKEN, TICKET],
    );
    expect(status).toBe(503);
    // ...and then the page throws, so the request also travels as a breadcrumb.
    await page.evaluate(() => {
      setTimeout(() => {
        throw new Error('e2e: thrown after a failed stream request');
      });
    });

    const events = await waitFor(
      'both error reports',
      async () => {
        const kept = await keptEvents();
        const failed = kept.find((e) =>
          e.message?.includes('HTTP Client Error with status code: 503'),
        );
        const thrown = kept.find((e) =>
          e.exception?.values?.some((v) => v.value?.includes('thrown after a failed stream')),
        );
        return failed && thrown ? { failed, thrown } : undefined;
      },
      60_000,
      250,
    );

    const everything = JSON.stringify(await readReports());
    expect(everything).not.toContain(TOKEN);
    expect(everything).not.toContain(TICKET);

    // Only the credential goes: the rest of the address still tells what failed.
    expect(events.failed.request?.url).toContain('stream=notifications&ticket=[Filtered]');
    const headers = Object.fromEntries(
      Object.entries(events.failed.request?.headers ?? {}).map(([k, v]) => [k.toLowerCase(), v]),
    );
    expect(headers.authorization).toBe('[Filtered]');

    const crumb = events.thrown.breadcrumbs?.find(
      (b) => b.category === 'fetch' && b.data?.url?.includes('/__test/status/503'),
    );
    expect(crumb?.data?.url).toContain('stream=notifications&ticket=[Filtered]');
    await page.close();
  });
});
