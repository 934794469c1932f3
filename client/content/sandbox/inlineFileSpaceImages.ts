import {
  blobToDataUrl,
  fetchFileSpaceImage,
  isFileSpaceImageUrl,
  LOG_PREFIX,
  TRANSPARENT_GIF,
} from '../images/fileSpaceImages';

/**
 * File-space images referenced by an HTML page (in attributes, srcset or CSS), fetched by the app
 * with the user's credentials and written into the page as data: URLs. The page itself never sees
 * the token; an image that fails to load stays a transparent pixel.
 */

// An absolute address, or a path that starts a value (not the tail of another address).
const FILE_SPACE_IMAGE_IN_HTML =
  /(?:https?:\/\/[^\s"'()<>/]+|(?<![^\s"'(=,]))\/api\/(?:v[12]\/)?fs\/[^\s"'()<>?#]*\.(?:png|jpe?g|gif|webp|svg|avif)(?:[?#][^\s"'()<>]*)?/gi;

const ENTITY = /&(?:(amp|quot|apos|lt|gt)|#(\d+)|#x([0-9a-f]+));/gi;
const NAMED: Record<string, string> = { amp: '&', quot: '"', apos: "'", lt: '<', gt: '>' };

export function decodeHtmlEntities(text: string): string {
  return text.replace(ENTITY, (whole, name: string | undefined, dec: string | undefined, hex: string | undefined) => {
    if (name) return NAMED[name.toLowerCase()] ?? whole;
    const code = dec !== undefined ? Number(dec) : parseInt(hex!, 16);
    return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : whole;
  });
}

/** Every file-space image address of the page as written, with its decoded address. */
export function findFileSpaceImages(html: string): Map<string, string> {
  const found = new Map<string, string>();
  for (const match of html.matchAll(FILE_SPACE_IMAGE_IN_HTML)) {
    const written = match[0];
    if (found.has(written)) continue;
    const url = decodeHtmlEntities(written);
    if (isFileSpaceImageUrl(url)) found.set(written, url);
  }
  return found;
}

/** Replaces each found address by its loaded data: URL, or the transparent pixel. */
export function replaceFileSpaceImages(html: string, loaded: ReadonlyMap<string, string>): string {
  return html.replace(FILE_SPACE_IMAGE_IN_HTML, (written) => {
    if (!loaded.has(written)) return written;
    return loaded.get(written) || TRANSPARENT_GIF;
  });
}

const CONCURRENT_FETCHES = 4;

/** The page with its file-space images inlined (failures as transparent pixels). */
export async function inlineFileSpaceImages(
  html: string,
  { signal, load = (url: string) => fetchFileSpaceImage(url, { signal }).then(blobToDataUrl) }: {
    signal?: AbortSignal;
    load?: (url: string) => Promise<string>;
  } = {},
): Promise<string> {
  const images = findFileSpaceImages(html);
  if (images.size === 0) return html;
  const loaded = new Map<string, string>();
  const queue = [...images];
  const worker = async () => {
    for (let next = queue.shift(); next; next = queue.shift()) {
      const [written, url] = next;
      try {
        loaded.set(written, await load(url));
      } catch (error) {
        if (signal?.aborted) throw error;
        console.warn(LOG_PREFIX, String(error instanceof Error ? error.message : error));
        loaded.set(written, '');
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(CONCURRENT_FETCHES, images.size) }, worker));
  return replaceFileSpaceImages(html, loaded);
}
