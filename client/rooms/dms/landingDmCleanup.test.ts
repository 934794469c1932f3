import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createExitMarkers } from '../exitMarkers';
import { NEW_DM_NAME } from '../roomRecords';
import { createLandingDmCleanup, LANDING_DM_IDLE_MS } from './landingDmCleanup';

const landing = { id: 'landing', name: NEW_DM_NAME };

function setup() {
  let busy = false;
  const exitMarkers = createExitMarkers();
  const markedAtDelete: boolean[] = [];
  const deleteLandingDM = vi.fn(() => {
    markedAtDelete.push(exitMarkers.has('landing'));
    return Promise.resolve();
  });
  const cleanup = createLandingDmCleanup({
    deleteLandingDM,
    exitMarkers,
    isBusy: () => busy,
    cachedLandingDmId: () => 'landing',
  });
  return { cleanup, deleteLandingDM, markedAtDelete, setBusy: (b: boolean) => (busy = b) };
}

describe('landing DM clean-up', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('deletes an idle landing DM after five minutes, marked as exited first', () => {
    const { cleanup, deleteLandingDM, markedAtDelete } = setup();
    cleanup.roomShown(landing);
    vi.advanceTimersByTime(LANDING_DM_IDLE_MS - 1);
    expect(deleteLandingDM).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(deleteLandingDM).toHaveBeenCalledOnce();
    expect(markedAtDelete).toEqual([true]);
  });

  it('restarts on input and never deletes while text or recipients are there', () => {
    const { cleanup, deleteLandingDM, setBusy } = setup();
    cleanup.roomShown(landing);
    vi.advanceTimersByTime(LANDING_DM_IDLE_MS - 10);
    cleanup.noteInput();
    vi.advanceTimersByTime(LANDING_DM_IDLE_MS - 10);
    expect(deleteLandingDM).not.toHaveBeenCalled();

    setBusy(true);
    vi.advanceTimersByTime(LANDING_DM_IDLE_MS * 3);
    expect(deleteLandingDM).not.toHaveBeenCalled();
    setBusy(false);
    vi.advanceTimersByTime(LANDING_DM_IDLE_MS);
    expect(deleteLandingDM).toHaveBeenCalledOnce();
  });

  it('stops when another room opens or the name changes; a message in a real DM deletes at once', () => {
    const { cleanup, deleteLandingDM } = setup();
    cleanup.roomShown(landing);
    cleanup.roomShown({ id: 'landing', name: 'Ada, Bob' });
    cleanup.roomShown(landing);
    cleanup.roomShown({ id: 'dm1', name: 'Ada' });
    vi.advanceTimersByTime(LANDING_DM_IDLE_MS * 2);
    expect(deleteLandingDM).not.toHaveBeenCalled();

    cleanup.messageSent({ name: NEW_DM_NAME });
    expect(deleteLandingDM).not.toHaveBeenCalled();
    cleanup.messageSent({ name: 'Ada' });
    expect(deleteLandingDM).toHaveBeenCalledOnce();
  });
});
