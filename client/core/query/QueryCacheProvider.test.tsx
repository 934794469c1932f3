// @vitest-environment jsdom
import { dehydrate, QueryClient, useIsRestoring, useQueryClient } from '@tanstack/react-query';
import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { configureStorageBackends } from '../stores/storageBackends';
import { installMemoryStorage, type MemoryStorage } from '../stores/testing';
import { buildCacheBuster, stopQueryCachePersistence } from './cachePersistence';
import { QueryCacheProvider } from './QueryCacheProvider';
import { createNimbrelQueryClient } from './queryCache';

let local: MemoryStorage;
let client: QueryClient;

beforeEach(() => {
  ({ local } = installMemoryStorage());
  client = createNimbrelQueryClient();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  const writer = new QueryClient();
  writer.setQueryData(['rooms'], ['r1']);
  const persisted = {
    buster: buildCacheBuster('1.0.0', 'alice'),
    timestamp: Date.now(),
    clientState: dehydrate(writer),
  };
  local.setItem('nimbrel-rq-cache', JSON.stringify(persisted));
});

afterEach(() => {
  stopQueryCachePersistence();
  client.clear();
  configureStorageBackends(undefined);
});

function Probe() {
  const restoring = useIsRestoring();
  const rooms = useQueryClient().getQueryData<string[]>(['rooms']);
  return <p>{restoring ? 'restoring' : `rooms: ${rooms?.join(',') ?? 'none'}`}</p>;
}

function renderProvider(ready: boolean, subject: string) {
  return (
    <QueryCacheProvider client={client} ready={ready} subject={subject} clientVersion="1.0.0">
      <Probe />
    </QueryCacheProvider>
  );
}

describe('QueryCacheProvider', () => {
  it('waits for the identity provider, restores the user’s cache, and drops it for another user', async () => {
    const view = render(renderProvider(false, 'alice'));
    expect(screen.getByText('restoring')).toBeTruthy();
    await act(async () => view.rerender(renderProvider(true, 'alice')));
    expect(await screen.findByText('rooms: r1')).toBeTruthy();

    client.clear();
    await act(async () => view.rerender(renderProvider(true, 'bob')));
    expect(await screen.findByText('rooms: none')).toBeTruthy();
    expect(local.getItem('nimbrel-rq-cache')).toBeNull();
  });
});
