import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setAccessTokenGetter } from '../../core/api/sessionHooks';
import { installFakeFetch } from '../../core/api/testing';
import { inlineFileSpaceImages } from '../sandbox/inlineFileSpaceImages';
import {
  fetchFileSpaceImage,
  isFileSpaceImageUrl,
  MAX_FILE_SPACE_IMAGE_BYTES,
  TRANSPARENT_GIF,
} from './fileSpaceImages';

// The default API base of the tests' environment.
const API = 'http://127.0.0.1:3000';

beforeEach(() => setAccessTokenGetter(() => 'secret-token'));
afterEach(() => {
  setAccessTokenGetter(undefined);
  vi.unstubAllGlobals();
});

/** A response whose body arrives in chunks, counting how many were pulled. */
function streamed(chunks: number, chunkBytes: number, headers: Record<string, string>) {
  let pulled = 0;
  const body = new ReadableStream<Uint8Array>({
    pull(controller) {
      if (pulled === chunks) controller.close();
      else {
        pulled++;
        controller.enqueue(new Uint8Array(chunkBytes));
      }
    },
  });
  return { response: new Response(body, { headers }), pulled: () => pulled };
}

describe('file-space images', () => {
  it.each<[string, boolean]>([
    ['/api/fs/room/a.png', true],
    ['/api/v1/fs/room/a.png', true],
    ['/api/v2/fs/a.png', true],
    [`${API}/api/v1/fs/a.png`, true],
    ['https://elsewhere.example/api/fs/x.png', false],
    [`${API}/api/v3/fs/a.png`, false],
    ['/api/files/a.png', false],
    ['//elsewhere.example/api/fs/x.png', false],
    ['api/fs/relative.png', false],
  ])('%s is a file-space image: %s', (url, expected) => {
    expect(isFileSpaceImageUrl(url)).toBe(expected);
  });

  it('sends the token to the API origin only, and refuses outside addresses before any request', async () => {
    const { requests } = installFakeFetch(
      () => new Response(new Uint8Array(3), { headers: { 'content-type': 'image/png' } }),
    );
    const blob = await fetchFileSpaceImage('/api/v1/fs/room/a.png');
    expect(blob.size).toBe(3);
    expect(requests[0]!.url).toBe(`${API}/api/v1/fs/room/a.png`);
    expect(requests[0]!.headers.get('authorization')).toBe('Bearer secret-token');
    await expect(fetchFileSpaceImage('https://elsewhere.example/api/fs/x.png')).rejects.toThrow(
      'Not a file-space image',
    );
    expect(requests).toHaveLength(1);
  });

  it('stops reading as soon as the answer passes 5 MiB, and refuses answers that are not images', async () => {
    const chunk = 1024 * 1024;
    const big = streamed(100, chunk, { 'content-type': 'image/png' });
    installFakeFetch(() => big.response);
    await expect(fetchFileSpaceImage('/api/fs/big.png')).rejects.toThrow('larger than');
    expect(big.pulled()).toBeLessThanOrEqual(MAX_FILE_SPACE_IMAGE_BYTES / chunk + 2);

    installFakeFetch(() => new Response('<script>', { headers: { 'content-type': 'text/html' } }));
    await expect(fetchFileSpaceImage('/api/fs/page.png')).rejects.toThrow('Not an image');
    installFakeFetch(() => new Response('', { status: 404 }));
    await expect(fetchFileSpaceImage('/api/fs/gone.png')).rejects.toThrow(
      'Failed to load internal image: 404',
    );
  });
});

describe('inlineFileSpaceImages', () => {
  it('inlines file-space images of the API origin and leaves the rest alone', async () => {
    const html = [
      '<img src="/api/fs/a.png">',
      `<img src='${API}/api/v1/fs/b.JPG?x=1&amp;y=2'>`,
      '<div style="background:url(/api/v2/fs/c.webp)"></div>',
      '<img src="https://elsewhere.example/api/fs/d.png">',
      '<img src="//elsewhere.example/api/fs/e.png">',
      '<img src="/api/fs/missing.png">',
      '<a href="/api/fs/doc.pdf">doc</a>',
    ].join('\n');
    const loaded: string[] = [];
    const out = await inlineFileSpaceImages(html, {
      load: async (url) => {
        loaded.push(url);
        if (url.includes('missing')) throw new Error('Failed to load internal image: 404');
        return `data:image/png;base64,${loaded.length}`;
      },
    });
    expect(loaded).toEqual([
      '/api/fs/a.png',
      `${API}/api/v1/fs/b.JPG?x=1&y=2`,
      '/api/v2/fs/c.webp',
      '/api/fs/missing.png',
    ]);
    expect(out.split('\n')).toEqual([
      '<img src="data:image/png;base64,1">',
      "<img src='data:image/png;base64,2'>",
      '<div style="background:url(data:image/png;base64,3)"></div>',
      '<img src="https://elsewhere.example/api/fs/d.png">',
      '<img src="//elsewhere.example/api/fs/e.png">',
      `<img src="${TRANSPARENT_GIF}">`,
      '<a href="/api/fs/doc.pdf">doc</a>',
    ]);
  });
});
