/**
 * JSON key conversion between the service's snake_case and the client's camelCase. Only keys
 * change; values are never touched, and maps keyed by UUIDs keep their keys.
 */

const UUID_KEY = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const APOSTROPHES = /['\u2019]/g;
const COMBINING_MARKS = /[\u0300-\u036f]/g;
const LOWER_THEN_UPPER = /\p{Ll}\p{Lu}/u;

// Latin letters that Unicode decomposition leaves alone.
const LIGATURES: Readonly<Record<string, string>> = {
  ß: 'ss',
  æ: 'ae',
  Æ: 'Ae',
  œ: 'oe',
  Œ: 'Oe',
  ø: 'o',
  Ø: 'O',
  đ: 'd',
  Đ: 'D',
  ð: 'd',
  Ð: 'D',
  þ: 'th',
  Þ: 'Th',
  ł: 'l',
  Ł: 'L',
  ı: 'i',
  ħ: 'h',
  Ħ: 'H',
  ŀ: 'l',
  Ŀ: 'L',
  ſ: 's',
};
const LIGATURE_PATTERN = new RegExp(`[${Object.keys(LIGATURES).join('')}]`, 'g');

export function isPrimitive(value: unknown): value is string | number | boolean {
  const type = typeof value;
  return type === 'string' || type === 'number' || type === 'boolean';
}

export function isUuidKey(key: string): boolean {
  return UUID_KEY.test(key);
}

const CharClass = { Separator: 0, Upper: 1, Lower: 2, Digit: 3 } as const;
type CharClass = (typeof CharClass)[keyof typeof CharClass];

function classify(char: string): CharClass {
  if (/\p{Nd}/u.test(char)) return CharClass.Digit;
  if (/\p{Lu}/u.test(char)) return CharClass.Upper;
  // Lower-case letters and letters without case (e.g. CJK) behave alike here.
  if (/[\p{L}\p{M}]/u.test(char)) return CharClass.Lower;
  return CharClass.Separator;
}

function deburr(text: string): string {
  return text
    .replace(APOSTROPHES, '')
    .normalize('NFD')
    .replace(COMBINING_MARKS, '')
    .replace(LIGATURE_PATTERN, (char) => LIGATURES[char] ?? char);
}

/**
 * The words of a key: split at separators, at lower→upper changes, before the last capital of a
 * capital run that starts a capitalised word ("HTMLContent" → HTML, Content), and between
 * letters and digits.
 */
export function splitWords(key: string): string[] {
  const chars = Array.from(deburr(key));
  const classes = chars.map(classify);
  const words: string[] = [];
  let current = '';
  for (let i = 0; i < chars.length; i++) {
    const cls = classes[i];
    if (cls === CharClass.Separator) {
      if (current) words.push(current);
      current = '';
      continue;
    }
    if (current) {
      const prev = classes[i - 1];
      const next = classes[i + 1];
      const digitBoundary = (prev === CharClass.Digit) !== (cls === CharClass.Digit);
      const camelHump = prev === CharClass.Lower && cls === CharClass.Upper;
      const acronymEnd =
        prev === CharClass.Upper && cls === CharClass.Upper && next === CharClass.Lower;
      if (digitBoundary || camelHump || acronymEnd) {
        words.push(current);
        current = '';
      }
    }
    current += chars[i];
  }
  if (current) words.push(current);
  return words;
}

function capitalise(word: string): string {
  return word.charAt(0).toUpperCase() + word.slice(1).toLowerCase();
}

// Responses repeat the same few field names many times; converting each name once is enough.
const MEMO_LIMIT = 5000;

function memoised(convert: (key: string) => string): (key: string) => string {
  const memo = new Map<string, string>();
  return (key) => {
    let converted = memo.get(key);
    if (converted === undefined) {
      converted = convert(key);
      if (memo.size >= MEMO_LIMIT) memo.clear();
      memo.set(key, converted);
    }
    return converted;
  };
}

export const toCamelKey = memoised((key) => {
  if (!key.includes('_') || isUuidKey(key)) return key;
  const words = splitWords(key);
  if (words.length === 0) return key;
  return words[0].toLowerCase() + words.slice(1).map(capitalise).join('');
});

export const toSnakeKey = memoised((key) => {
  if (!LOWER_THEN_UPPER.test(key) || isUuidKey(key)) return key;
  return splitWords(key)
    .map((word) => word.toLowerCase())
    .join('_');
});

function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (value === null || typeof value !== 'object') return false;
  const proto: unknown = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

function setEntry(target: Record<string, unknown>, key: string, value: unknown): void {
  // A received "__proto__" key must stay data, never become the result's prototype.
  if (key === '__proto__') {
    Object.defineProperty(target, key, {
      value,
      enumerable: true,
      writable: true,
      configurable: true,
    });
  } else {
    target[key] = value;
  }
}

function convertKeys(
  value: unknown,
  convertKey: (key: string) => string,
  opaqueKeys: ReadonlySet<string> | undefined,
): unknown {
  if (Array.isArray(value)) return value.map((item) => convertKeys(item, convertKey, opaqueKeys));
  // Dates, form data, blobs and the like are passed on as they are.
  if (!isPlainObject(value)) return value;
  const result: Record<string, unknown> = {};
  for (const [key, item] of Object.entries(value)) {
    const converted = opaqueKeys?.has(key) ? item : convertKeys(item, convertKey, opaqueKeys);
    setEntry(result, convertKey(key), converted);
  }
  return result;
}

export interface CamelCaseOptions {
  /** Keys (as received) whose values are copied without converting anything inside them. */
  opaqueKeys?: ReadonlySet<string>;
}

export function keysToCamelCase<T = unknown>(value: unknown, options: CamelCaseOptions = {}): T {
  return convertKeys(value, toCamelKey, options.opaqueKeys) as T;
}

export function keysToSnakeCase<T = unknown>(value: unknown): T {
  return convertKeys(value, toSnakeKey, undefined) as T;
}
