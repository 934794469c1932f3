import { afterEach, describe, expect, it, vi } from 'vitest';
import { runUpdateAction } from './updateAction';

afterEach(() => vi.unstubAllGlobals());

describe('runUpdateAction', () => {
  const links = { deepLink: 'store://nimbrel', webLink: 'https://nimbrel.test/download' };

  it.each<[string, (url: string) => boolean, string[], string[]]>([
    ['opens the deep link only when it works', () => true, ['store://nimbrel'], []],
    [
      'falls back to the web link',
      (url) => url.startsWith('https:'),
      ['store://nimbrel', 'https://nimbrel.test/download'],
      ['Failed to open deep link:'],
    ],
    [
      'logs when both fail',
      () => false,
      ['store://nimbrel', 'https://nimbrel.test/download'],
      ['Failed to open deep link:', 'Failed to open web link:'],
    ],
  ])('%s', async (_name, works, opened, logged) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const open = vi.fn(async (url: string) => {
      if (!works(url)) throw new Error(`cannot open ${url}`);
    });
    await runUpdateAction(links, open);
    expect(open.mock.calls.map(([url]) => url)).toEqual(opened);
    expect(error.mock.calls.map(([text]) => text)).toEqual(logged);
  });

  it('does nothing without links', async () => {
    const open = vi.fn(async () => {});
    await runUpdateAction(undefined, open);
    expect(open).not.toHaveBeenCalled();
  });

  it('in the shell, opens through the host and falls back to the web link it refuses', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    // The shell's opener refuses the product's own update link and opens web addresses.
    const invoke = vi.fn(async (_op: string, args: { url: string }) => {
      if (!args.url.startsWith('https:')) throw new Error('url.open only opens web addresses');
      return null;
    });
    vi.stubGlobal('__NIMBREL_HOST__', { invoke });
    await runUpdateAction({ deepLink: 'nimbrel://update/1.140.0', webLink: links.webLink });
    expect(invoke.mock.calls).toEqual([
      ['url.open', { url: 'nimbrel://update/1.140.0' }],
      ['url.open', { url: 'https://nimbrel.test/download' }],
    ]);
  });
});
