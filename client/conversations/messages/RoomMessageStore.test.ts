import { describe, expect, it, vi } from 'vitest';
import { EphemeralLists } from './EphemeralLists';
import type { MessageRecord } from './messageRecord';
import { RoomMessageStore } from './RoomMessageStore';

const record = (id: string, text = id): MessageRecord => ({
  id,
  role: 'user',
  type: 'text',
  content: [{ type: 'text', text }],
  timestamp: '',
});

describe('room message store', () => {
  it('tells a record’s listeners of its changes only, and the room’s listeners of comings and goings only', () => {
    const store = new RoomMessageStore();
    const a = vi.fn();
    const b = vi.fn();
    const room = vi.fn();
    store.subscribeRecord('r', 'a', a);
    store.subscribeRecord('r', 'b', b);
    store.subscribeRoom('r', room);

    store.set('r', record('a'));
    store.upsert('r', { id: 'a', content: [] });
    expect(store.update('r', 'missing', { isDeleted: true })).toBe(false);
    expect([a.mock.calls.length, b.mock.calls.length, room.mock.calls]).toEqual([
      2,
      0,
      [['a', true]],
    ]);

    const before = store.get('r', 'a');
    store.update('r', 'a', { isDeleted: true });
    expect(store.get('r', 'a')).not.toBe(before);
    store.clearRoom('r');
    expect(room.mock.calls.at(-1)).toEqual(['a', false]);
    expect(store.has('r', 'a')).toBe(false);
  });
});

describe('ephemeral lists', () => {
  it('stay sorted, are quiet when nothing changes, and clear a room except what is kept', () => {
    const store = new RoomMessageStore();
    const lists = new EphemeralLists();
    const listener = vi.fn();
    lists.subscribe('r:root', listener);
    for (const id of ['c2', 'c1']) {
      store.set('r', record(id));
      lists.add('r:root', 'local', id);
    }
    store.set('r', record('s_response_slot'));
    lists.add('r:t1', 'streaming', 's_response_slot');
    expect(lists.add('r:root', 'local', 'c1')).toBe(false);
    expect(lists.get('r:root').local).toEqual(['c1', 'c2']);
    expect(listener).toHaveBeenCalledTimes(2);

    lists.clearRoom('r', store, (id) => id === 'c2');
    expect(lists.get('r:root').local).toEqual(['c2']);
    expect(lists.get('r:t1').streaming).toEqual([]);
    expect([store.has('r', 'c1'), store.has('r', 'c2'), store.has('r', 's_response_slot')]).toEqual(
      [false, true, false],
    );
  });
});
