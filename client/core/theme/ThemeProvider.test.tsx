// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setSessionItem } from '../stores/directAccess';
import { ColorModeStore } from '../stores/colorModeStore';
import { configureStorageBackends } from '../stores/storageBackends';
import { installMemoryStorage } from '../stores/testing';
import { ColorModeProvider } from './ColorModeProvider';
import { ThemeProvider } from './ThemeProvider';

/** A system colour preference that the test can flip. */
function stubSystemScheme(dark: boolean) {
  const listeners = new Set<() => void>();
  vi.stubGlobal('matchMedia', () => ({
    get matches() {
      return dark;
    },
    addEventListener: (_: string, l: () => void) => listeners.add(l),
    removeEventListener: (_: string, l: () => void) => listeners.delete(l),
  }));
  return (next: boolean) => {
    dark = next;
    listeners.forEach((l) => l());
  };
}

beforeEach(() => {
  installMemoryStorage();
  setSessionItem('session_currentUser', { id: 'u1', email: 'ana@example.test' });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  configureStorageBackends(undefined);
  delete document.documentElement.dataset.theme;
});

describe('ThemeProvider', () => {
  it('switches the tokens with the system until the user chooses, then with the choice', () => {
    const setSystemDark = stubSystemScheme(false);
    render(
      <ColorModeProvider>
        <ThemeProvider>content</ThemeProvider>
      </ColorModeProvider>,
    );
    const theme = () => document.documentElement.dataset.theme;
    expect(theme()).toBe('light');
    act(() => setSystemDark(true));
    expect(theme()).toBe('dark');

    act(() => ColorModeStore.set('light'));
    expect(theme()).toBe('light');
    act(() => setSystemDark(false));
    act(() => ColorModeStore.set('dark'));
    expect(theme()).toBe('dark');
    expect(document.body.style.backgroundColor).toBe('rgb(25, 25, 25)');

    act(() => ColorModeStore.set(null));
    expect(theme()).toBe('light');
  });
});
