import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getUserItem, setSessionItem, setUserItem } from '../stores/directAccess';
import { configureStorageBackends } from '../stores/storageBackends';
import { installMemoryStorage } from '../stores/testing';
import { i18n } from './i18nInstance';
import {
  getLanguageState,
  resetLanguageStateForTests,
  setLanguage,
  startLanguage,
} from './languageController';

function deviceLanguages(...tags: string[]) {
  vi.stubGlobal('navigator', { languages: tags, language: tags[0] });
}

beforeEach(() => {
  installMemoryStorage();
  setSessionItem('session_currentUser', { id: 'u1' });
});
afterEach(() => {
  resetLanguageStateForTests();
  configureStorageBackends(undefined);
  vi.unstubAllGlobals();
});

describe('language choice', () => {
  it('follows the device and records "follow-device" when nothing is stored', async () => {
    deviceLanguages('de-AT');
    await startLanguage();
    expect(getUserItem('language')).toBe('follow-device');
    expect(getLanguageState()).toEqual({
      language: 'de',
      preference: 'follow-device',
      loading: false,
    });
    expect(i18n.t('dateTime.yesterday')).toBe('Gestern');
  });

  it('treats a stored code that is not shipped as following the device', async () => {
    deviceLanguages('ja-JP');
    setUserItem('language', 'it');
    await startLanguage();
    expect(getLanguageState()).toMatchObject({ language: 'ja', preference: 'follow-device' });
  });

  it('switches every text at once and stores the choice', async () => {
    deviceLanguages('en-US');
    await startLanguage();
    expect(i18n.t('update.available.later')).toBe('Later');
    await setLanguage('zh-TW');
    expect(getUserItem('language')).toBe('zh-TW');
    expect(i18n.t('update.available.later')).toBe('稍後');
    await setLanguage('follow-device');
    expect(getLanguageState().language).toBe('en');
  });

  it('falls back to English for a key the language lacks, and inserts values unescaped', async () => {
    deviceLanguages('fr-FR');
    await startLanguage();
    i18n.addResource('en', 'translation', 'onlyInEnglish', 'Hello <b>{{name}}</b>');
    expect(i18n.t('onlyInEnglish', { name: 'Tom & "Jerry"' })).toBe('Hello <b>Tom & "Jerry"</b>');
  });

  it('follows the next user’s stored preference when the user changes', async () => {
    deviceLanguages('en-US');
    await startLanguage();
    setSessionItem('session_currentUser', { id: 'u2' });
    setUserItem('language', 'es');
    await vi.waitFor(() => expect(getLanguageState().language).toBe('es'));
  });
});
