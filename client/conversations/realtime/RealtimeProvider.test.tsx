// @vitest-environment jsdom
import { act, cleanup, render, renderHook, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createActiveWorkspaceIdSource } from '../../workspace/activeWorkspaceIdSource';
import { connectionNotice } from './connectionNotice';
import { RealtimeProvider, useRealtimeGateway } from './RealtimeProvider';
import { createGatewayHarness } from './testing';
import { useChatStreamSubscription } from './useChatStreamSubscription';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function mount() {
  const source = createActiveWorkspaceIdSource();
  let harness: ReturnType<typeof createGatewayHarness> | undefined;
  const createGateway = (workspaceId: string | null) => {
    harness = createGatewayHarness({ workspaceId });
    return harness.gateway;
  };
  const view = render(
    <RealtimeProvider workspaceIdSource={source} createGateway={createGateway}>
      <p>screen</p>
    </RealtimeProvider>,
  );
  return { source, view, h: () => harness! };
}

const indicator = () => screen.queryByTestId('realtime-connection-indicator');

describe('RealtimeProvider', () => {
  it('connects once a workspace is known, follows changes and disconnects when unmounted', async () => {
    const { source, view, h } = mount();
    expect(h().tickets).toHaveLength(0);
    act(() => source.set('ws-a'));
    expect(h().tickets.map((t) => t.workspaceId)).toEqual(['ws-a']);
    const first = await act(() => h().connectNow());

    act(() => source.set('ws-b'));
    expect(first.closeCalls).toEqual([{ code: 1000, reason: 'Workspace changed' }]);
    const second = await act(() => h().connectNow());
    expect(h().tickets).toHaveLength(0);

    view.unmount();
    expect(second.closeCalls).toHaveLength(1);
    expect(h().gateway.connectionStatus).toBe('disconnected');
  });

  it('stays quiet on the first connection and shows a calm pill once a connection is lost', async () => {
    const { source, h } = mount();
    act(() => source.set('ws-a'));
    act(() => vi.advanceTimersByTime(5000));
    expect(indicator()).toBeNull();
    const socket = await act(() => h().connectNow());

    act(() => socket.drop());
    expect(indicator()).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(1500));
    expect(indicator()?.textContent).toBe('Reconnecting…');
    await act(() => h().connectNow());
    expect(indicator()).toBeNull();
  });

  it('refuses to hand out the gateway outside the signed-in area', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => renderHook(() => useRealtimeGateway())).toThrow(/RealtimeProvider/);
  });
});

describe('useChatStreamSubscription', () => {
  it('follows the room it is given and delivers to the latest listener', async () => {
    const source = createActiveWorkspaceIdSource();
    source.set('ws-a');
    const h = createGatewayHarness({ workspaceId: 'ws-a' });
    const seen: string[] = [];
    const wrapper = ({ children }: { children: React.ReactNode }) => (
      <RealtimeProvider workspaceIdSource={source} createGateway={() => h.gateway}>
        {children}
      </RealtimeProvider>
    );
    const { rerender } = renderHook(
      ({ roomId }) =>
        useChatStreamSubscription(roomId, true, (e) => seen.push(`${roomId}:${e.event}`)),
      { wrapper, initialProps: { roomId: 'r1' } },
    );
    const socket = await act(() => h.connectNow());
    rerender({ roomId: 'r2' });
    const event = (room: string) =>
      socket.receive({
        v: 1,
        type: 'event',
        payload: { stream_key: `channel:${room}::chat`, data: { event: 'message_deleted' } },
      });
    act(() => {
      event('r1');
      event('r2');
    });
    // The previous room's binding still delivers for a second, to that room's listener.
    expect(seen).toEqual(['r1:message_deleted', 'r2:message_deleted']);
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    act(() => event('r1'));
    expect(seen).toHaveLength(2);
    expect(socket.sent('subscribe').map((p) => p.stream_key)).toEqual([
      'channel:r1::chat',
      'channel:r2::chat',
    ]);
    expect(socket.sent('unsubscribe').map((p) => p.stream_key)).toEqual(['channel:r1::chat']);
  });
});

describe('connectionNotice', () => {
  it.each([
    ['connected', true, true, true, null],
    ['disconnected', true, false, false, null],
    ['fetching_ticket', true, true, false, null],
    ['fetching_ticket', true, true, true, 'reconnecting'],
    ['reconnecting', true, true, false, 'reconnecting'],
    ['error', true, true, true, 'reconnecting'],
    ['reconnecting', false, true, true, 'offline'],
    ['disconnected', true, true, true, 'unavailable'],
  ] as const)(
    '%s, online %s, workspace %s, connected before %s → %s',
    (status, online, hasWorkspace, hasConnected, expected) => {
      expect(connectionNotice({ status, online, hasWorkspace, hasConnected })).toBe(expected);
    },
  );
});
