import { beforeEach, describe, expect, it } from 'vitest';
import { ActiveWorkspaceIdStore, UserStore } from '../core/stores';
import { installMemoryStorage } from '../core/stores/testing';
import { chooseActiveWorkspaceId, RememberedWorkspace } from './activeWorkspaceRules';
import type { MyWorkspaces } from './workspaceRecords';

const list = (activeWorkspaceId: string | null, ...ids: string[]): MyWorkspaces => ({
  activeWorkspaceId,
  workspaces: ids.map((id) => ({ id, name: id, type: 'TEAM', role: 'MEMBER' })),
});

describe('choosing the active workspace', () => {
  const base = {
    listAccountId: 'acc-1',
    currentAccountId: 'acc-1',
    isFetching: false,
    remembered: 'w2' as string | null,
  };
  it.each([
    ['the service answer wins over the remembered id', { list: list('w1', 'w1', 'w2') }, 'w1'],
    ['a service answer outside the list still counts', { list: list('w9', 'w1', 'w2') }, 'w9'],
    ['no answer: the remembered id when listed', { list: list(null, 'w1', 'w2') }, 'w2'],
    [
      'no answer: not while the list is fetched',
      { list: list(null, 'w2'), isFetching: true },
      null,
    ],
    ['no answer: not when the list lacks it', { list: list(null, 'w1') }, null],
    ['no list yet', { list: undefined }, null],
    [
      "the previous account's list counts as absent",
      { list: list('w1', 'w1', 'w2'), listAccountId: 'acc-0' },
      null,
    ],
  ])('%s', (_, input, expected) => {
    expect(chooseActiveWorkspaceId({ ...base, ...input })).toBe(expected);
  });
});

describe('the remembered workspace', () => {
  beforeEach(() => {
    installMemoryStorage();
    UserStore.set({ id: 'user-1' });
  });

  it('starts from the stored id of the signed-in user and keeps ids per user', () => {
    ActiveWorkspaceIdStore.set('w2');
    expect(new RememberedWorkspace(ActiveWorkspaceIdStore).get()).toBe('w2');
    UserStore.set({ id: 'user-2' });
    expect(new RememberedWorkspace(ActiveWorkspaceIdStore).get()).toBeNull();
  });

  it.each([
    ['stores a listed answer that differs', 'w1', list('w2', 'w1', 'w2'), 'w2', 'w2'],
    ['keeps a listed remembered id when the answer is unknown', 'w1', list('w9', 'w1'), 'w1', 'w1'],
    ['forgets an id neither listed nor answered', 'w5', list('w9', 'w1'), null, undefined],
    ['ignores a list without an answer', 'w5', list(null, 'w1'), 'w5', 'w5'],
  ])('%s', (_, stored, received, rememberedAfter, storedAfter) => {
    ActiveWorkspaceIdStore.set(stored);
    const remembered = new RememberedWorkspace(ActiveWorkspaceIdStore);
    remembered.receiveList(received);
    expect(remembered.get()).toBe(rememberedAfter);
    expect(ActiveWorkspaceIdStore.get()).toBe(storedAfter);
  });

  it('tells its listeners about a switch', () => {
    const remembered = new RememberedWorkspace(ActiveWorkspaceIdStore);
    let calls = 0;
    remembered.subscribe(() => calls++);
    remembered.remember('w3');
    remembered.remember('w3');
    expect([calls, ActiveWorkspaceIdStore.get()]).toEqual([1, 'w3']);
  });
});
