import { describe, expect, it } from 'vitest';
import { isQuickSearchShortcut, usesCommandKey } from './quickSearchKeys';

const key = (init: Partial<KeyboardEvent>) =>
  ({
    key: 'k',
    metaKey: false,
    ctrlKey: false,
    shiftKey: false,
    altKey: false,
    ...init,
  }) as KeyboardEvent;

describe('quick search shortcut', () => {
  it.each<[string, Partial<KeyboardEvent>, boolean, boolean]>([
    ['Cmd+K on a Mac', { metaKey: true }, true, true],
    ['Ctrl+K on a Mac', { ctrlKey: true }, true, false],
    ['Ctrl+K elsewhere', { ctrlKey: true }, false, true],
    ['Ctrl+Shift+K', { ctrlKey: true, shiftKey: true }, false, false],
    ['Ctrl+K with caps lock', { ctrlKey: true, key: 'K' }, false, true],
    ['K alone', {}, false, false],
  ])('%s', (_name, init, mac, expected) => {
    expect(isQuickSearchShortcut(key(init), mac)).toBe(expected);
  });

  it('knows Apple platforms', () => {
    expect(usesCommandKey('MacIntel')).toBe(true);
    expect(usesCommandKey('Linux x86_64')).toBe(false);
  });
});
