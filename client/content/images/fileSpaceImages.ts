import { isAppApiUrl, resolveApiUrl } from '../../core/api/apiPaths';
import { fileFetcher } from '../../core/api/fetchers';

/**
 * Images stored in a room's file space, fetched with the user's credentials. Only addresses on the
 * service's own API origin count: an image URL elsewhere with the same path shape is an outside
 * image and never receives the token.
 */

/** Largest image fetched from the file space; the limit holds while bytes arrive. */
export const MAX_FILE_SPACE_IMAGE_BYTES = 5 * 1024 * 1024;

/** Shown in place of a file-space image until (or unless) it has loaded. */
export const TRANSPARENT_GIF =
  'data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7';

const FILE_SPACE_PATH = /^\/api\/(?:v[12]\/)?fs\//;

export const LOG_PREFIX = '[ContentImages]';

function pathOf(url: string): string | undefined {
  try {
    return new URL(url).pathname;
  } catch {
    return undefined;
  }
}

/** Whether an image address is a file-space image of the service this client talks to. */
export function isFileSpaceImageUrl(url: string): boolean {
  const text = url.trim();
  if (!text) return false;
  const resolved = resolveApiUrl(text);
  if (!resolved || !isAppApiUrl(resolved)) return false;
  const path = pathOf(resolved);
  return path !== undefined && FILE_SPACE_PATH.test(path);
}

export class ImageFetchError extends Error {
  constructor(
    message: string,
    readonly status?: number,
  ) {
    super(message);
    this.name = 'ImageFetchError';
  }
}

export interface ImageFetchOptions {
  signal?: AbortSignal;
  maxBytes?: number;
  fetch?: typeof fetch;
}

/**
 * Fetches a file-space image as a blob: the token goes with it (it is on the API origin), the
 * answer must be an image, and reading stops as soon as it passes the size limit.
 */
export async function fetchFileSpaceImage(
  url: string,
  { signal, maxBytes = MAX_FILE_SPACE_IMAGE_BYTES, fetch: fetchImpl = fetch }: ImageFetchOptions = {},
): Promise<Blob> {
  if (!isFileSpaceImageUrl(url)) throw new ImageFetchError('Not a file-space image');
  const source = await fileFetcher(url);
  if (!source) throw new ImageFetchError('Not a file-space image');
  const response = await fetchImpl(source.url, {
    headers: source.headers,
    credentials: 'same-origin',
    signal,
  });
  if (!response.ok) {
    throw new ImageFetchError(`Failed to load internal image: ${response.status}`, response.status);
  }
  const type = response.headers.get('content-type') ?? '';
  if (!type.toLowerCase().startsWith('image/')) {
    await response.body?.cancel().catch(() => undefined);
    throw new ImageFetchError(`Not an image: ${type || 'no content type'}`);
  }
  const declared = Number(response.headers.get('content-length'));
  if (Number.isFinite(declared) && declared > maxBytes) {
    await response.body?.cancel().catch(() => undefined);
    throw new ImageFetchError(`Image larger than ${maxBytes} bytes`);
  }
  if (!response.body) return new Blob([], { type });
  const reader = response.body.getReader();
  const chunks: Uint8Array[] = [];
  let received = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    received += value.byteLength;
    if (received > maxBytes) {
      await reader.cancel().catch(() => undefined);
      throw new ImageFetchError(`Image larger than ${maxBytes} bytes`);
    }
    chunks.push(value);
  }
  return new Blob(chunks as BlobPart[], { type });
}

/** A blob as a data: URL. */
export function blobToDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('Could not read the image'));
    reader.readAsDataURL(blob);
  });
}
