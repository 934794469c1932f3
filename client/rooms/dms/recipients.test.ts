import { describe, expect, it } from 'vitest';
import { firstVisibleChip } from './chipLayout';
import {
  createRecipientsStore,
  isValidEmailAddress,
  MAX_RECIPIENTS,
  pendingRecipient,
} from './recipients';
import { recipient } from './testing';

const person = recipient;

describe('recipients', () => {
  it('ignores repeats and anything past the ninth person', () => {
    const store = createRecipientsStore();
    for (let i = 0; i < MAX_RECIPIENTS; i += 1) expect(store.add(person(`u${i}`))).toBe(true);
    expect(store.add(person('u0'))).toBe(false);
    expect(store.add(person('u-tenth'))).toBe(false);
    expect(store.getState().selected.map((r) => r.id)).toEqual(
      Array.from({ length: 9 }, (_, i) => `u${i}`),
    );
  });

  it('holds an unknown address as a pending recipient with a lower-cased id', () => {
    expect(pendingRecipient(' New.Person@Example.test ')).toMatchObject({
      id: 'pending:new.person@example.test',
      name: 'New.Person@Example.test',
      role: 'pending',
      status: 'pending',
    });
  });

  it.each([
    ['a@b.co', true],
    ['first.last@sub.example.org', true],
    ['a@b', false],
    ['a b@c.de', false],
    ['@c.de', false],
    ['plain', false],
  ])('%s is an address: %s', (text, valid) => {
    expect(isValidEmailAddress(text)).toBe(valid);
  });

  it('hands the preserve flag and the draft over once', () => {
    const store = createRecipientsStore();
    store.setPreserve(true);
    store.setPendingDraft('hello');
    expect(store.takePreserve()).toBe(true);
    expect(store.takePreserve()).toBe(false);
    expect(store.takePendingDraft()).toBe('hello');
    expect(store.takePendingDraft()).toBe('');
  });
});

describe('chip overflow', () => {
  // Chip width: 40 + 7 per character + 4; the line has the width less 120 (label and field).
  it.each([
    ['everything fits', ['Ann', 'Bob'], 1000, 0],
    ['only the last fits with the more button', ['Ann', 'Bob', 'A very long name indeed'], 330, 2],
    ['the last alone even when it does not fit', ['Ann', 'Bob'], 150, 1],
    ['hidden ones leave room for the more button', ['Ann', 'Bob', 'Cid', 'Dan'], 400, 2],
    ['nothing selected', [], 500, 0],
  ])('%s', (_name, names, width, first) => {
    expect(firstVisibleChip(names, width)).toBe(first);
  });
});
