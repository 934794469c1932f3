/**
 * Text sealed with AES-GCM for storage: "nmb1:" + base64(12-byte IV + ciphertext and tag). The
 * marker lets a reader tell sealed text from anything else left under the same key.
 */

const SEALED_PREFIX = 'nmb1:';
const IV_BYTES = 12;

export class UnreadableSealedTextError extends Error {
  constructor(reason: string, options?: { cause?: unknown }) {
    super(`Stored text cannot be decrypted: ${reason}`, options);
    this.name = 'UnreadableSealedTextError';
  }
}

function toBase64(bytes: Uint8Array): string {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}

export function fromBase64(text: string): Uint8Array<ArrayBuffer> {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

export function isSealedText(text: string): boolean {
  return text.startsWith(SEALED_PREFIX);
}

export async function sealText(key: CryptoKey, plain: string): Promise<string> {
  const iv = crypto.getRandomValues(new Uint8Array(IV_BYTES));
  const cipher = await crypto.subtle.encrypt(
    { name: 'AES-GCM', iv },
    key,
    new TextEncoder().encode(plain),
  );
  const out = new Uint8Array(IV_BYTES + cipher.byteLength);
  out.set(iv, 0);
  out.set(new Uint8Array(cipher), IV_BYTES);
  return SEALED_PREFIX + toBase64(out);
}

/** The plain text, or `UnreadableSealedTextError` for foreign, damaged or other-key text. */
export async function openSealedText(key: CryptoKey, sealed: string): Promise<string> {
  if (!isSealedText(sealed)) throw new UnreadableSealedTextError('not sealed');
  let bytes: Uint8Array<ArrayBuffer>;
  try {
    bytes = fromBase64(sealed.slice(SEALED_PREFIX.length));
  } catch (cause) {
    throw new UnreadableSealedTextError('damaged', { cause });
  }
  if (bytes.length <= IV_BYTES) throw new UnreadableSealedTextError('too short');
  try {
    const plain = await crypto.subtle.decrypt(
      { name: 'AES-GCM', iv: bytes.subarray(0, IV_BYTES) },
      key,
      bytes.subarray(IV_BYTES),
    );
    return new TextDecoder().decode(plain);
  } catch (cause) {
    throw new UnreadableSealedTextError('wrong key or altered', { cause });
  }
}

/** Imports 32 raw bytes as a key that can seal and open but never be read back out. */
export function importRawAesKey(raw: Uint8Array<ArrayBuffer>): Promise<CryptoKey> {
  return crypto.subtle.importKey('raw', raw, { name: 'AES-GCM' }, false, ['encrypt', 'decrypt']);
}

export function generateAesKey(): Promise<CryptoKey> {
  return crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
}
