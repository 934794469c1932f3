import { describe, expect, it, vi } from 'vitest';
import { runUpdateAction } from './updateAction';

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
});
