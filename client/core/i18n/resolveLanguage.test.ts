import { describe, expect, it, vi } from 'vitest';
import { resolveDeviceLocale, resolveLanguagePreference } from './resolveLanguage';

describe('resolveDeviceLocale', () => {
  it.each([
    ['zh-HK', 'zh-TW'],
    ['zh-TW', 'zh-TW'],
    ['zh-Hant', 'zh-TW'],
    ['zh-Hant-HK', 'zh-TW'],
    ['zh-SG', 'zh-CN'],
    ['zh-CN', 'zh-CN'],
    ['zh-Hans-HK', 'zh-CN'],
    ['zh', 'zh-CN'],
    ['pt-BR', 'en'],
    ['fr-CA', 'fr'],
    ['de-AT', 'de'],
    ['ja-JP', 'ja'],
    ['es_MX', 'es'],
    ['EN-gb', 'en'],
    ['', 'en'],
  ])('%s gives %s', (tag, language) => {
    expect(resolveDeviceLocale(() => [tag, 'de-DE'])).toBe(language);
  });

  it('English when the device names no locale or cannot be read', () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(resolveDeviceLocale(() => [])).toBe('en');
    expect(
      resolveDeviceLocale(() => {
        throw new Error('locked');
      }),
    ).toBe('en');
  });
});

describe('resolveLanguagePreference', () => {
  it.each<[unknown, string]>([
    ['ja', 'ja'],
    ['zh-TW', 'zh-TW'],
    ['follow-device', 'fr'],
    ['it', 'fr'],
    [undefined, 'fr'],
    [42, 'fr'],
  ])('stored %j on a French device gives %s', (stored, language) => {
    expect(resolveLanguagePreference(stored, () => ['fr-CA'])).toBe(language);
  });
});
