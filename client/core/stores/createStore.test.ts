import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ColorModeStore } from './colorModeStore';
import {
  createSessionStore,
  createStore,
  createUserStore,
  oneOf,
  withFallback,
} from './createStore';
import { deepMerge } from './deepMerge';
import { getUserKey, setSessionItem, setSharedItem, updateUserItem } from './directAccess';
import {
  ActiveWorkspaceIdStore,
  DraftsStore,
  EnterKeyBehaviorStore,
  LanguageStore,
  UserStore,
} from './namedStores';
import { configureStorageBackends } from './storageBackends';
import { installMemoryStorage, type MemoryStorage } from './testing';

let local: MemoryStorage;
let session: MemoryStorage;
let otherWindowChanged: (key: string | null, value: string | null) => void;

beforeEach(() => {
  ({ local, session, otherWindowChanged } = installMemoryStorage());
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

afterEach(() => configureStorageBackends(undefined));

function signIn(id: string) {
  setSessionItem('session_currentUser', { id, email: `${id}@example.com` });
}

describe('shared store', () => {
  it('writes JSON, reads the same object for the same text, and removes', () => {
    const store = createStore<{ items: string[] }>('prefs');
    expect(store.get()).toBeUndefined();
    store.set({ items: ['a'] });
    expect(local.getItem('prefs')).toBe('{"items":["a"]}');
    const first = store.get();
    expect(store.get()).toBe(first);
    local.setItem('prefs', '{"items":["b"]}');
    expect(store.get()).toEqual({ items: ['b'] });
    store.set(undefined);
    expect(local.getItem('prefs')).toBeNull();
  });

  it('tells subscribers about own writes and other windows, until unsubscribed', () => {
    const store = createStore<number>('count');
    const seen: (number | undefined)[] = [];
    const stop = store.subscribe((value) => seen.push(value));
    store.set(1);
    otherWindowChanged('count', '2');
    otherWindowChanged('unrelated', '9');
    store.remove();
    otherWindowChanged(null, null);
    stop();
    store.set(5);
    otherWindowChanged('count', '6');
    expect(seen).toEqual([1, 2, undefined, undefined]);
  });

  it.each<[string, (storage: MemoryStorage) => void]>([
    ['unreadable text', (storage) => storage.setItem('k', '{oops')],
    ['storage that throws', (storage) => (storage.failing = true)],
  ])('treats %s as absent and never throws', (_name, breakIt) => {
    const store = createStore('k', withFallback('fallback'));
    breakIt(local);
    expect(store.get()).toBe('fallback');
    expect(() => store.update({ a: 1 } as never)).not.toThrow();
    expect(() => store.remove()).not.toThrow();
  });

  it('keeps unreadable text in storage instead of dropping it', () => {
    local.setItem('k', '{oops');
    expect(createStore('k').get()).toBeUndefined();
    expect(local.getItem('k')).toBe('{oops');
  });

  it('survives a full storage and missing storage', () => {
    local.maxChars = 5;
    const store = createStore<string>('k');
    expect(() => store.set('much too long')).not.toThrow();
    expect(store.get()).toBeUndefined();
    configureStorageBackends({ local: null, session: null, events: null });
    expect(store.get()).toBeUndefined();
    expect(() => store.set('x')).not.toThrow();
  });
});

describe('session-mirrored store', () => {
  const store = () => createSessionStore<{ id: string }>('currentUser', 'session_currentUser');

  it("prefers this window's value, else copies the shared one in", () => {
    local.setItem('currentUser', '{"id":"shared"}');
    expect(store().get()).toEqual({ id: 'shared' });
    expect(session.getItem('session_currentUser')).toBe('{"id":"shared"}');
    local.setItem('currentUser', '{"id":"other"}');
    expect(store().get()).toEqual({ id: 'shared' });
  });

  it('does not overwrite an unreadable session entry with the shared one', () => {
    local.setItem('currentUser', '{"id":"shared"}');
    session.setItem('session_currentUser', 'garbage');
    expect(store().get()).toEqual({ id: 'shared' });
    expect(session.getItem('session_currentUser')).toBe('garbage');
  });

  it('writes and removes both keys, notifying once per change', () => {
    const listener = vi.fn();
    store().subscribe(listener);
    store().set({ id: 'u1' });
    expect([local.getItem('currentUser'), session.getItem('session_currentUser')]).toEqual([
      '{"id":"u1"}',
      '{"id":"u1"}',
    ]);
    store().remove();
    expect([local.getItem('currentUser'), session.getItem('session_currentUser')]).toEqual([
      null,
      null,
    ]);
    otherWindowChanged('currentUser', '{"id":"u2"}');
    expect(listener.mock.calls).toEqual([[{ id: 'u1' }], [undefined], [{ id: 'u2' }]]);
  });
});

describe('per-user stores', () => {
  it('read as absent and ignore writes without a current user', () => {
    DraftsStore.set({ r1: 'hello' });
    ActiveWorkspaceIdStore.set('w1');
    expect(local.length).toBe(0);
    expect(DraftsStore.get()).toEqual({});
    expect(ActiveWorkspaceIdStore.get()).toBeUndefined();
    expect(ColorModeStore.get()).toBeNull();
    expect(getUserKey('drafts')).toBeUndefined();
  });

  it('keep two users apart', () => {
    signIn('alice');
    DraftsStore.set({ r1: 'from alice' });
    LanguageStore.set('fr');
    ColorModeStore.set('dark');
    ActiveWorkspaceIdStore.set('w-alice');
    signIn('bob');
    expect([
      DraftsStore.get(),
      LanguageStore.get(),
      ColorModeStore.get(),
      ActiveWorkspaceIdStore.get(),
    ]).toEqual([{}, 'follow-device', null, undefined]);
    ColorModeStore.set(null);
    expect(local.getItem('bob:colorMode')).toBe('"system"');
    signIn('alice');
    expect([
      DraftsStore.get(),
      LanguageStore.get(),
      ColorModeStore.get(),
      ActiveWorkspaceIdStore.get(),
    ]).toEqual([{ r1: 'from alice' }, 'fr', 'dark', 'w-alice']);
    expect(local.getItem('alice:drafts')).toBe('{"r1":"from alice"}');
  });

  it.each<[string, () => void, string | undefined]>([
    [
      'this window first',
      () => (
        setSessionItem('session_currentUser', { id: 's' }),
        setSharedItem('currentUser', { id: 'l' })
      ),
      's:k',
    ],
    ['the shared user otherwise', () => setSharedItem('currentUser', { id: 'l' }), 'l:k'],
    [
      'the shared user when the window has none with an id',
      () => (
        setSessionItem('session_currentUser', { name: 'x' }),
        setSharedItem('currentUser', { id: 7 })
      ),
      '7:k',
    ],
    ['nobody for a non-object', () => setSharedItem('currentUser', 'u1'), undefined],
  ])('take the current user from %s', (_name, arrange, key) => {
    arrange();
    expect(getUserKey('k')).toBe(key);
  });

  it('tell subscribers when the current user changes, but not about other windows', () => {
    const seen: unknown[] = [];
    ColorModeStore.subscribe((mode) => seen.push(mode));
    signIn('alice');
    ColorModeStore.set('light');
    UserStore.set({ id: 'bob' });
    otherWindowChanged('bob:colorMode', '"dark"');
    expect(seen).toEqual([null, 'light', null]);
  });

  it('validate what they read', () => {
    signIn('alice');
    const mode = createUserStore('mode', oneOf(['a', 'b'] as const, 'a'));
    local.setItem('alice:mode', '"zzz"');
    expect(mode.get()).toBe('a');
    local.setItem('alice:enterKeyBehavior', '"newline"');
    expect(EnterKeyBehaviorStore.get()).toBe('newline');
    local.setItem('alice:enterKeyBehavior', '42');
    expect(EnterKeyBehaviorStore.get()).toBe('send');
  });
});

describe('update merge rule', () => {
  it.each<[string, unknown, unknown, unknown]>([
    ['absent takes the object', undefined, { a: 1 }, { a: 1 }],
    ['missing keys keep their value', { a: 1, b: 2 }, { b: 3 }, { a: 1, b: 3 }],
    ['undefined keeps the old value', { a: 1 }, { a: undefined }, { a: 1 }],
    ['null replaces', { a: 1 }, { a: null }, { a: null }],
    [
      'nested objects merge',
      { d: { x: 1, y: { z: 1 } } },
      { d: { y: { w: 2 } } },
      { d: { x: 1, y: { z: 1, w: 2 } } },
    ],
    ['arrays are replaced, not joined', { list: [1, 2] }, { list: [3] }, { list: [3] }],
    ['an object replaces a scalar', { a: 'x' }, { a: { b: 1 } }, { a: { b: 1 } }],
    ['a scalar replaces an object', { a: { b: 1 } }, 'text', 'text'],
  ])('%s', (_name, base, patch, expected) => {
    const before = JSON.stringify(base);
    expect(deepMerge(base, patch)).toEqual(expected);
    expect(JSON.stringify(base)).toBe(before);
  });

  it('applies to stored drafts through the store and the direct functions', () => {
    signIn('alice');
    DraftsStore.set({ r1: { text: 'hi', paths: ['a', 'b'] }, r2: { text: 'keep' } });
    DraftsStore.update({ r1: { paths: ['c'] } });
    updateUserItem('drafts', { r3: { text: 'new' }, r2: undefined });
    expect(DraftsStore.get()).toEqual({
      r1: { text: 'hi', paths: ['c'] },
      r2: { text: 'keep' },
      r3: { text: 'new' },
    });
  });

  it('keeps a stored "__proto__" key as data', () => {
    const store = createStore<Record<string, unknown>>('k');
    local.setItem('k', '{"__proto__":{"polluted":true}}');
    store.update({ a: 1 });
    expect(({} as { polluted?: boolean }).polluted).toBeUndefined();
    expect(JSON.parse(local.getItem('k') ?? '')).toEqual(
      JSON.parse('{"__proto__":{"polluted":true},"a":1}'),
    );
  });
});
