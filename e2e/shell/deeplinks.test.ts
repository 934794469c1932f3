import { afterEach, describe, expect, it } from 'vitest';
import { APP_ORIGIN } from '../support/paths';
import { waitFor } from '../support/process';
import { launchShell, secondLaunch, type ShellApp } from '../support/shell';

const COLD = 'nimbrel://settings/connectors?oauth_error=cold';
const FORWARDED = 'nimbrel-preview://settings/people?import_ticket=a%20b&x=1';

// Collects deep-link events in the page, as the client's connector flow would.
const subscribe = (app: ShellApp) =>
  app.session.execute(`
    window.__links = [];
    window.__NIMBREL_HOST__.on('deep-link', (urls) => window.__links.push(...urls));
    return true;`);
const received = (app: ShellApp) => app.session.execute<string[]>('return window.__links;');

/**
 * Forwards a marker link and waits for it. Links reach the page in the order they came, so once
 * the marker is there, anything sent before it would be there too: what the page has then is
 * everything it will get.
 */
const settledWith = async (app: ShellApp, ...links: string[]) => {
  const marker = `nimbrel://settings/connectors?marker=${Math.random().toString(36).slice(2)}`;
  const second = await secondLaunch(app.dataHome, ...links, marker);
  expect(second.code, second.out).toBe(0);
  await waitFor(`the marker link ${marker}`, async () =>
    (await received(app)).includes(marker) ? true : undefined,
  );
  return (await received(app)).filter((link) => link !== marker);
};

const onAppPage = (app: ShellApp) =>
  waitFor('the app page', async () =>
    (await app.session.url()).startsWith(APP_ORIGIN) ? true : undefined,
  );

// Each test starts a shell of its own with the launch link on its command line.
describe('deep links in the desktop shell', () => {
  let app: ShellApp | undefined;

  afterEach(async () => {
    await app?.close();
    app = undefined;
  });

  it('holds the launch link until the page listens and delivers each link once', async () => {
    app = await launchShell([COLD]);
    await onAppPage(app);
    await subscribe(app);
    expect(await settledWith(app, FORWARDED)).toEqual([COLD, FORWARDED]);

    // A reload listens afresh but is not handed the same links again, nor can it ask for them.
    await app.session.execute('setTimeout(() => location.reload(), 50); return true;');
    await waitFor('the reloaded page', () =>
      app!.session
        .execute<boolean>('return document.readyState === "complete" && !window.__links;')
        .catch(() => undefined),
    );
    await subscribe(app);
    expect(await settledWith(app)).toEqual([]);
    expect(
      await app.session.execute(`return window.__NIMBREL_HOST__.invoke('deepLink.getCurrent');`),
    ).toBeNull();
  });

  it('hands the launch link over once when the page asks for it before listening', async () => {
    app = await launchShell([COLD]);
    await onAppPage(app);
    expect(
      await app.session.execute(`return window.__NIMBREL_HOST__.invoke('deepLink.getCurrent');`),
    ).toBe(COLD);
    await subscribe(app);
    expect(await settledWith(app)).toEqual([]);
  });

  it('drops malformed and overlong links before they reach the page', async () => {
    app = await launchShell();
    await onAppPage(app);
    await subscribe(app);
    const overlong = `nimbrel://settings/connectors?t=${'a'.repeat(2048)}`;
    expect(await settledWith(app, 'nimbrel://user:secret@settings/x', overlong, FORWARDED)).toEqual(
      [FORWARDED],
    );
    expect(app.log()).toContain('(2080 bytes): longer than 2048 bytes');
    expect(app.log()).not.toContain('secret');
  });
});
