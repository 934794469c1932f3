import { describe, expect, it, vi } from 'vitest';
import type { HostBridge, HostEventListener } from './hostBridge';
import { installQuitHandshake } from './quitHandshake';

function fakeHost() {
  const listeners = new Map<string, HostEventListener>();
  const invoke = vi.fn(async () => null);
  const host: HostBridge = {
    invoke,
    on: (event, listener) => {
      listeners.set(event, listener);
      return () => listeners.delete(event);
    },
  };
  return {
    host,
    invoke,
    emit: (event: string, payload: unknown) => listeners.get(event)?.(payload),
  };
}

describe('installQuitHandshake', () => {
  it('answers "before-quit" only once the pending writes are stored', async () => {
    const { host, invoke, emit } = fakeHost();
    let finishWrites: () => void = () => {};
    const settle = vi.fn(() => new Promise<void>((resolve) => (finishWrites = resolve)));
    installQuitHandshake({ host, settle });

    emit('before-quit', { id: 4 });
    await vi.waitFor(() => expect(settle).toHaveBeenCalled());
    expect(invoke).not.toHaveBeenCalled();
    finishWrites();
    await vi.waitFor(() => expect(invoke).toHaveBeenCalledWith('app.readyToQuit', { id: 4 }));
  });

  it('still answers when a write fails, and ignores a malformed request', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { host, invoke, emit } = fakeHost();
    const stop = installQuitHandshake({ host, settle: () => Promise.reject(new Error('full')) });
    emit('before-quit', null);
    emit('before-quit', { id: '1' });
    emit('before-quit', { id: 2 });
    await vi.waitFor(() => expect(invoke).toHaveBeenCalledTimes(1));
    expect(invoke).toHaveBeenCalledWith('app.readyToQuit', { id: 2 });
    stop();
    emit('before-quit', { id: 3 });
    await Promise.resolve();
    expect(invoke).toHaveBeenCalledTimes(1);
  });
});
