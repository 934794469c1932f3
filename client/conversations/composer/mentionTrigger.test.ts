import { describe, expect, it } from 'vitest';
import { EMentionTriggerSymbol as T } from './mentionMarkup';
import { findActiveTrigger, specialMentionsFor } from './mentionTrigger';

const all = new Set([T.People, T.File, T.Connector]);
const noConnectors = new Set([T.People, T.File]);

describe('findActiveTrigger', () => {
  it.each([
    ['@', all, { trigger: T.People, keyword: '', start: 0 }],
    ['hi @an', all, { trigger: T.People, keyword: 'an', start: 3 }],
    ['hi @ann lee', all, { trigger: T.People, keyword: 'ann lee', start: 3 }],
    ['@a b c', all, { trigger: T.People, keyword: 'a b c', start: 0 }],
    ['@a b c d', all, null],
    ['mail@host', all, null],
    ['@ann\nmore', all, null],
    ['@ann +rep', all, { trigger: T.File, keyword: 'rep', start: 5 }],
    ['+rep @ann', all, { trigger: T.People, keyword: 'ann', start: 5 }],
    ['see /dri', all, { trigger: T.Connector, keyword: 'dri', start: 4 }],
    ['see /dri', noConnectors, null],
    ['@ann /x', noConnectors, { trigger: T.People, keyword: 'ann /x', start: 0 }],
    ['http://x', all, null],
  ])('%j', (text, enabled, expected) => {
    expect(findActiveTrigger(text, enabled)).toEqual(expected);
  });
});

describe('specialMentionsFor', () => {
  it.each([
    ['', ['here', 'all']],
    ['al', ['all']],
    ['H', ['here']],
    ['x', []],
  ])('%j', (keyword, expected) => {
    expect(specialMentionsFor(keyword)).toEqual(expected);
  });
});
