// @vitest-environment jsdom
import { act, cleanup, render } from '@testing-library/react';
import { memo, useEffect } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import { ephemeralLists } from '../messages/EphemeralLists';
import type { MessageRecord } from '../messages/messageRecord';
import { roomMessageStore } from '../messages/RoomMessageStore';
import { useShownRecord } from '../messages/useMessageRecord';
import { useConversationItems } from './useConversationItems';

const ROOM = 'hook-room';
const renders = new Map<string, number>();
let listRenders = 0;

const record = (id: string, fields: Partial<MessageRecord> = {}): MessageRecord => ({
  id,
  role: 'user',
  type: 'text',
  content: [{ type: 'text', text: id }],
  timestamp: '2026-12-01T10:00:00+00:00',
  ...fields,
});

const Row = memo(function Row({ item }: { item: MessageRecord }) {
  const shown = useShownRecord(ROOM, item);
  renders.set(item.id, (renders.get(item.id) ?? 0) + 1);
  return <li data-category={shown?.category}>{shown?.content.map((p) => p.text).join('')}</li>;
});

function List({ ids }: { ids: string[] }) {
  const items = useConversationItems(ROOM, null, ids);
  listRenders++;
  return (
    <ul>
      {items.map((item) => (
        <Row key={item.id} item={item} />
      ))}
    </ul>
  );
}

afterEach(() => {
  cleanup();
  roomMessageStore.clearRoom(ROOM);
  ephemeralLists.clearRoom(ROOM, roomMessageStore);
});

describe('conversation list hooks', () => {
  it('shows records put into the store after it was drawn but before it listened', () => {
    // A restored history puts its records back from an effect of the same component that runs
    // before the list subscribes: no notice reaches the list, yet it must show them.
    function Restoring({ ids }: { ids: string[] }) {
      useEffect(() => {
        for (const id of ids) roomMessageStore.set(ROOM, record(id));
      }, [ids]);
      const items = useConversationItems(ROOM, null, ids);
      return <p>{items.map((item) => item.id).join(',')}</p>;
    }
    const view = render(<Restoring ids={['m1', 'm2']} />);
    expect(view.container.textContent).toBe('m1,m2');
  });

  it('a streamed chunk redraws its own row, not the list or other rows', () => {
    const ids = ['m1', 'm2'];
    for (const id of ids) roomMessageStore.set(ROOM, record(id));
    const slot = record('m2_response_slot', {
      role: 'assistant',
      triggeringMessageId: 'm2',
      category: 'response',
      content: [],
    });
    roomMessageStore.set(ROOM, slot);
    ephemeralLists.add(`${ROOM}:root`, 'streaming', slot.id);
    const view = render(<List ids={ids} />);
    expect([...view.container.querySelectorAll('li')].map((li) => li.textContent)).toEqual([
      'm1',
      'm2',
      '',
    ]);

    const before = { list: listRenders, m1: renders.get('m1'), slot: renders.get(slot.id) ?? 0 };
    for (const text of ['He', 'Hell', 'Hello']) {
      act(() => roomMessageStore.upsert(ROOM, { id: slot.id, content: [{ type: 'text', text }] }));
    }
    expect(view.container.querySelectorAll('li')[2].textContent).toBe('Hello');
    expect(listRenders).toBe(before.list);
    expect(renders.get('m1')).toBe(before.m1);
    expect(renders.get(slot.id)).toBe(before.slot + 3);

    act(() => roomMessageStore.remove(ROOM, 'm1'));
    expect(view.container.querySelectorAll('li')).toHaveLength(2);
  });
});
