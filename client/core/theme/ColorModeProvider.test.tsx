// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ColorModeProvider } from './ColorModeProvider';

/** A system colour preference that the test can flip, as the user would in the system settings. */
function stubSystemScheme(dark: boolean) {
  const listeners = new Set<() => void>();
  const query = {
    get matches() {
      return dark;
    },
    addEventListener: (_: string, l: () => void) => listeners.add(l),
    removeEventListener: (_: string, l: () => void) => listeners.delete(l),
  };
  vi.stubGlobal('matchMedia', () => query);
  return (next: boolean) => {
    dark = next;
    listeners.forEach((l) => l());
  };
}

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe('ColorModeProvider with no stored preference', () => {
  it('lets the document follow the system and repaints the body when the system flips', () => {
    const setSystemDark = stubSystemScheme(true);
    render(<ColorModeProvider>content</ColorModeProvider>);
    expect(document.documentElement.style.colorScheme).toBe('light dark');
    expect(document.body.style.backgroundColor).toBe('rgb(25, 25, 25)');
    act(() => setSystemDark(false));
    expect(document.body.style.backgroundColor).toBe('rgb(255, 255, 255)');
  });
});
