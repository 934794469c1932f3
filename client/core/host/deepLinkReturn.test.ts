import { describe, expect, it, vi } from 'vitest';
import { CONNECTORS_RETURN_URL, waitForDeepLinkReturn } from './deepLinkReturn';
import type { HostBridge, HostEventListener } from './hostBridge';

/** A host whose events the test sends by hand; `open` decides how "url.open" answers. */
function fakeHost(open: () => Promise<unknown> = () => Promise.resolve(null)) {
  const listeners = new Set<HostEventListener>();
  const invoke = vi.fn((op: string) => (op === 'url.open' ? open() : Promise.resolve(null)));
  const host: HostBridge = {
    invoke,
    on: (event, listener) => {
      expect(event).toBe('deep-link');
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  const send = (links: unknown) => [...listeners].forEach((listener) => listener(links));
  return { host, invoke, listeners, send };
}

const authorizationUrl = 'https://auth.test/authorize?x=1';

describe('waitForDeepLinkReturn', () => {
  it('listens before opening, ignores foreign links and ends on the return address', async () => {
    const fake = fakeHost();
    fake.invoke.mockImplementationOnce(async () => {
      expect(fake.listeners.size).toBe(1);
      return null;
    });
    const wait = waitForDeepLinkReturn({
      returnUrl: CONNECTORS_RETURN_URL,
      authorizationUrl,
      host: fake.host,
    });
    expect(fake.invoke).toHaveBeenCalledWith('url.open', { url: authorizationUrl });
    fake.send(['nimbrel-preview://settings/connectors?oauth_error=x']);
    fake.send(['nimbrel://settings/connectors-evil?oauth_error=x']);
    fake.send(['nimbrel://r/abc', 'nimbrel://settings/connectors?import_ticket=t%201#frag']);
    await expect(wait).resolves.toEqual({
      status: 'returned',
      url: 'nimbrel://settings/connectors?import_ticket=t%201#frag',
      oauthError: undefined,
      importTicket: 't 1',
    });
    expect(fake.listeners.size).toBe(0);
  });

  it('reads the provider error of the return link', async () => {
    const fake = fakeHost();
    const wait = waitForDeepLinkReturn({
      returnUrl: 'nimbrel://settings/people',
      authorizationUrl,
      host: fake.host,
    });
    fake.send(['nimbrel://settings/people?oauth_error=access_denied']);
    await expect(wait).resolves.toMatchObject({ oauthError: 'access_denied' });
  });

  it('ends as cancelled when the user cancels, and stops listening', async () => {
    const fake = fakeHost();
    const cancel = new AbortController();
    const wait = waitForDeepLinkReturn({
      returnUrl: CONNECTORS_RETURN_URL,
      authorizationUrl,
      signal: cancel.signal,
      host: fake.host,
    });
    cancel.abort();
    await expect(wait).resolves.toEqual({ status: 'cancelled' });
    expect(fake.listeners.size).toBe(0);
  });

  it('ends with the failure of opening the page, and stops listening', async () => {
    const failure = new Error('no handler');
    const fake = fakeHost(() => Promise.reject(failure));
    const wait = waitForDeepLinkReturn({
      returnUrl: CONNECTORS_RETURN_URL,
      authorizationUrl,
      host: fake.host,
    });
    await expect(wait).rejects.toBe(failure);
    expect(fake.listeners.size).toBe(0);
  });

  it('fails without a host', async () => {
    await expect(
      waitForDeepLinkReturn({
        returnUrl: CONNECTORS_RETURN_URL,
        authorizationUrl,
        host: undefined,
      }),
    ).rejects.toThrow(/No desktop host/);
  });
});
