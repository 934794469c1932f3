// @vitest-environment jsdom
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setSessionItem } from '../stores/directAccess';
import { configureStorageBackends } from '../stores/storageBackends';
import { installMemoryStorage } from '../stores/testing';
import { resetLanguageStateForTests, startLanguage } from './languageController';
import { LanguageProvider, useLanguage } from './LanguageProvider';
import { useTranslation } from './useTranslation';

function Probe() {
  const { t } = useTranslation();
  const { language, setLanguage } = useLanguage();
  return (
    <button type="button" lang={language} onClick={() => void setLanguage('fr')}>
      {t('update.available.later', 'Later')}
    </button>
  );
}

beforeEach(() => {
  installMemoryStorage();
  setSessionItem('session_currentUser', { id: 'u1' });
  vi.stubGlobal('navigator', { languages: ['en-US'] });
});
afterEach(() => {
  cleanup();
  resetLanguageStateForTests();
  configureStorageBackends(undefined);
  vi.unstubAllGlobals();
});

describe('LanguageProvider', () => {
  it('redraws every text when the language changes', async () => {
    await startLanguage();
    render(
      <LanguageProvider>
        <Probe />
      </LanguageProvider>,
    );
    const button = screen.getByRole('button');
    expect(button.textContent).toBe('Later');
    await act(async () => button.click());
    await vi.waitFor(() => expect(button.textContent).toBe('Plus tard'));
    expect(button.lang).toBe('fr');
    expect(document.documentElement.lang).toBe('fr');
  });
});
