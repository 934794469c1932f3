import { afterEach, describe, expect, it, vi } from 'vitest';
import type { HostBridge } from './hostBridge';
import { getWebEngine } from './webEngine';

const host = (answer: () => Promise<unknown>): HostBridge => ({ invoke: vi.fn(answer) });

afterEach(() => vi.restoreAllMocks());

describe('getWebEngine', () => {
  it('reads the engine from the shell', async () => {
    const bridge = host(async () => ({ name: 'WebKitGTK', version: '2.50.6' }));
    await expect(getWebEngine(bridge)).resolves.toEqual({ name: 'WebKitGTK', version: '2.50.6' });
    expect(bridge.invoke).toHaveBeenCalledWith('app.engine', undefined);
  });

  it.each([
    ['no host', undefined],
    ['a failed call', host(() => Promise.reject(new Error('unknown host operation')))],
    ['an answer without a version', host(async () => ({ name: 'WebKitGTK' }))],
  ])('is unknown with %s', async (_case, bridge) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    await expect(getWebEngine(bridge)).resolves.toBeUndefined();
  });
});
