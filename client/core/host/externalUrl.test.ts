// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { isExternalUrl, normalizeUrl, openExternalUrl } from './externalUrl';
import type { HostBridge } from './hostBridge';
import { interceptExternalLinks } from './linkInterception';

describe('isExternalUrl / normalizeUrl', () => {
  it.each([
    ['https://example.com/a', true, 'https://example.com/a'],
    ['HTTP://EXAMPLE.COM', true, 'HTTP://EXAMPLE.COM'],
    ['Https://x.test', true, 'Https://x.test'],
    ['//cdn.test/x.png', true, 'https://cdn.test/x.png'],
    ['/r/abc?x=1', false, '/r/abc?x=1'],
    ['r/abc', false, 'r/abc'],
    ['https:example.com', false, 'https:example.com'],
    ['mailto:a@b.test', false, 'mailto:a@b.test'],
    ['javascript:alert(1)', false, 'javascript:alert(1)'],
    [' https://x.test', false, ' https://x.test'],
  ])('%j: external %s, normalised %j', (url, external, normalised) => {
    expect(isExternalUrl(url)).toBe(external);
    expect(normalizeUrl(url)).toBe(normalised);
  });
});

describe('openExternalUrl', () => {
  afterEach(() => vi.restoreAllMocks());

  it('hands the normalised address to the host and opens nothing itself', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const invoke = vi.fn().mockResolvedValue(null);
    await openExternalUrl('//x.test/p', { invoke });
    expect(invoke).toHaveBeenCalledWith('url.open', { url: 'https://x.test/p' });
    expect(open).not.toHaveBeenCalled();
  });

  it.each([
    ['rejects', () => Promise.reject(new Error('no handler'))],
    [
      'throws',
      () => {
        throw new Error('gone');
      },
    ],
  ])('falls back to a detached new context when the host %s', async (_, behaviour) => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const host: HostBridge = { invoke: vi.fn(behaviour) };
    await openExternalUrl('https://x.test', host);
    expect(open).toHaveBeenCalledWith('https://x.test', '_blank', 'noopener,noreferrer');
    expect(String(error.mock.calls[0]?.[1])).toMatch(/^Failed to open URL with/);
  });

  it('opens a detached new context without a host', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    await openExternalUrl('//x.test', undefined);
    expect(open).toHaveBeenCalledWith('https://x.test', '_blank', 'noopener,noreferrer');
  });
});

describe('external link presses', () => {
  it('opens outside links through the opener and keeps the page; inside links pass', () => {
    document.body.innerHTML = `
      <a id="out" href="https://x.test/a"><span id="inner">x</span></a>
      <a id="rel" href="//x.test/b">y</a>
      <a id="in" href="/r/abc">z</a>`;
    const opened: string[] = [];
    const stop = interceptExternalLinks(document, async (url) => {
      opened.push(url);
    });
    // What the interception decided, read before the test stops jsdom from "navigating".
    let prevented = false;
    const record = (event: Event) => {
      prevented = event.defaultPrevented;
      event.preventDefault();
    };
    document.addEventListener('click', record);
    const press = (id: string) => {
      const event = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 });
      document.getElementById(id)!.dispatchEvent(event);
      return prevented;
    };
    expect(press('inner')).toBe(true);
    expect(press('rel')).toBe(true);
    expect(press('in')).toBe(false);
    expect(opened).toEqual(['https://x.test/a', '//x.test/b']);
    stop();
    expect(press('out')).toBe(false);
    document.removeEventListener('click', record);
  });
});
