import { describe, expect, it } from 'vitest';
import {
  decideComposerKey,
  moveSelection,
  type ComposerKeyContext,
  type ComposerKeyPress,
} from './composerKeys';

const send: ComposerKeyContext = {
  enterBehavior: 'send',
  suggestionsOpen: false,
  suggestionCount: 0,
};
const newline: ComposerKeyContext = { ...send, enterBehavior: 'newline' };
const listOpen: ComposerKeyContext = { ...send, suggestionsOpen: true, suggestionCount: 3 };
const emptyList: ComposerKeyContext = { ...send, suggestionsOpen: true, suggestionCount: 0 };

describe('decideComposerKey', () => {
  const cases: [string, ComposerKeyPress, ComposerKeyContext, string][] = [
    ['Enter sends under "send"', { key: 'Enter' }, send, 'send'],
    ['Shift+Enter breaks the line under "send"', { key: 'Enter', shiftKey: true }, send, 'newline'],
    ['Ctrl+Enter sends under "send"', { key: 'Enter', ctrlKey: true }, send, 'send'],
    ['Enter breaks the line under "newline"', { key: 'Enter' }, newline, 'newline'],
    ['Ctrl+Enter sends under "newline"', { key: 'Enter', ctrlKey: true }, newline, 'send'],
    ['Meta+Enter sends under "newline"', { key: 'Enter', metaKey: true }, newline, 'send'],
    [
      'Shift+Enter breaks the line under "newline"',
      { key: 'Enter', shiftKey: true },
      newline,
      'newline',
    ],
    [
      'Enter while composing is the input method’s',
      { key: 'Enter', isComposing: true },
      send,
      'default',
    ],
    ['key code 229 is the input method’s', { key: 'Enter', keyCode: 229 }, send, 'default'],
    ['Enter in an open list chooses', { key: 'Enter' }, listOpen, 'suggestionChoose'],
    [
      'Enter while composing in an open list',
      { key: 'Enter', isComposing: true },
      listOpen,
      'default',
    ],
    [
      'Shift+Enter in an open list breaks the line',
      { key: 'Enter', shiftKey: true },
      listOpen,
      'newline',
    ],
    ['ArrowDown in an open list', { key: 'ArrowDown' }, listOpen, 'suggestionNext'],
    ['ArrowUp in an open list', { key: 'ArrowUp' }, listOpen, 'suggestionPrevious'],
    ['Escape closes an open list', { key: 'Escape' }, listOpen, 'suggestionClose'],
    ['Escape closes an empty list', { key: 'Escape' }, emptyList, 'suggestionClose'],
    ['Enter in an empty list sends', { key: 'Enter' }, emptyList, 'send'],
    ['ArrowDown in an empty list moves the caret', { key: 'ArrowDown' }, emptyList, 'default'],
    ['ArrowDown without a list moves the caret', { key: 'ArrowDown' }, send, 'default'],
    ['Escape without a list', { key: 'Escape' }, send, 'default'],
    ['letters are typed', { key: 'a' }, listOpen, 'default'],
  ];
  it.each(cases)('%s', (_name, press, ctx, expected) => {
    expect(decideComposerKey(press, ctx)).toBe(expected);
  });
});

describe('moveSelection', () => {
  it('wraps around at both ends', () => {
    expect(moveSelection(2, 3, 1)).toBe(0);
    expect(moveSelection(0, 3, -1)).toBe(2);
    expect(moveSelection(1, 3, 1)).toBe(2);
    expect(moveSelection(0, 0, 1)).toBe(0);
  });
});
