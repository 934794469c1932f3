import { describe, expect, it } from 'vitest';
import { isSearchForText } from './useMemberSearch';

describe('people found for one text, offered while another is typed', () => {
  it.each<[string, string, string, boolean]>([
    ['the same text', 'pri', 'pri', true],
    ['the text typed on (they may still match)', 'pri', 'Priya R', true],
    ['other case and spaces', ' PRI', 'pri ', true],
    // The field was emptied and a new name begun: the old answer names other people.
    ['an unrelated new text', 'mateo', 'p', false],
    ['a shorter text, deleting back', 'priya', 'pri', true],
    ['an emptied field', 'pri', '', false],
    ['nothing searched yet', '', 'p', false],
  ])('%s', (_name, searched, typed, offered) => {
    expect(isSearchForText(searched, typed)).toBe(offered);
  });
});
