import { describe, expect, it, vi } from 'vitest';
import { createRecipientSelection } from './recipientSelection';
import { createRecipientsStore, pendingRecipient } from './recipients';
import { recipient } from './testing';

const person = recipient;

function setup(current = { id: 'landing', isLandingDM: true }) {
  const store = createRecipientsStore();
  const openOrCreateDM = vi.fn(() => Promise.resolve({ kind: 'stayed' as const }));
  const goToDM = vi.fn();
  const selection = createRecipientSelection({
    store,
    openOrCreateDM,
    getLandingDM: () => Promise.resolve('landing'),
    goToDM,
    currentRoom: () => current,
    draftText: () => 'half a sentence',
  });
  return { store, openOrCreateDM, goToDM, selection };
}

describe('recipient selection', () => {
  it('follows each change, aborting the previous attempt', () => {
    const { selection, openOrCreateDM } = setup();
    selection.add(person('a'));
    selection.add(person('b'));
    expect(openOrCreateDM).toHaveBeenCalledTimes(2);
    const [firstCall, secondCall] = openOrCreateDM.mock.calls as unknown as [
      [string[], { signal: AbortSignal; extraQuery: string }],
      [string[], { signal: AbortSignal }],
    ];
    expect(firstCall[0]).toEqual(['a']);
    expect(firstCall[1].signal.aborted).toBe(true);
    expect(firstCall[1].extraQuery).toBe('selecting=true');
    expect(secondCall[0]).toEqual(['a', 'b']);
    expect(secondCall[1].signal.aborted).toBe(false);
  });

  it('opens nothing while a pending address is chosen', () => {
    const { selection, openOrCreateDM, store } = setup();
    selection.add(person('a'));
    selection.add(pendingRecipient('new@else.test'));
    expect(openOrCreateDM).toHaveBeenCalledTimes(1);
    expect(
      (openOrCreateDM.mock.calls[0] as unknown as [unknown, { signal: AbortSignal }])[1].signal
        .aborted,
    ).toBe(true);
    expect(store.getState().selected).toHaveLength(2);
  });

  it('removing the last person returns to the landing DM with the text kept', async () => {
    const { selection, goToDM, store } = setup({ id: 'dm1', isLandingDM: false });
    store.setSelected([person('a')]);
    selection.remove('a');
    await vi.waitFor(() => expect(goToDM).toHaveBeenCalledWith('landing'));
    expect(store.getState().pendingDraft).toBe('half a sentence');
  });
});
