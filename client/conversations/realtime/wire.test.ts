import { afterEach, describe, expect, it, vi } from 'vitest';
import { createOutboundEnvelope, decodeInboundMessage, encodeOutboundEnvelope } from './envelope';
import { calculateReconnectDelay } from './reconnectDelay';
import { channelChatStreamKey, shareContentStreamKey } from './streamKeys';
import { clearWebSocketHandlers } from './webSocketLike';
import { FakeSocket } from './testing';

const env = vi.hoisted(() => ({ apiUrl: 'https://api.example.com', apiVersion: 'v1' }));
vi.mock('../../core/env/env', () => ({ ENV: env }));
const { getWebSocketUrl } = await import('./realtimeTicket');

afterEach(() => {
  env.apiUrl = 'https://api.example.com';
  env.apiVersion = 'v1';
});

describe('realtime wire helpers', () => {
  it('encodes outbound payloads in snake_case and decodes inbound ones to camelCase', () => {
    const envelope = createOutboundEnvelope('command', {
      name: 'send_message',
      streamKey: 'channel:r::chat',
      args: { originalMessageId: 'm1', filePaths: ['/a'] },
    });
    expect(JSON.parse(encodeOutboundEnvelope(envelope))).toEqual({
      v: 1,
      type: 'command',
      payload: {
        name: 'send_message',
        stream_key: 'channel:r::chat',
        args: { original_message_id: 'm1', file_paths: ['/a'] },
      },
    });
    expect(
      decodeInboundMessage('{"v":7,"type":"event","payload":{"stream_key":"k","data":{"a_b":1}}}'),
    ).toEqual({ v: 7, type: 'event', payload: { streamKey: 'k', data: { aB: 1 } } });
  });

  it.each(['{', 'null', '[1]', '{"payload":{}}'])('drops the undecodable frame %s', (text) => {
    const log = { error: vi.fn() };
    expect(decodeInboundMessage(text, log)).toBeUndefined();
    expect(log.error).toHaveBeenCalledWith(
      '[RealtimeSocket] Failed to decode message:',
      expect.anything(),
    );
  });

  it.each([
    [0, 0, 1000],
    [3, 0.999, 8999],
    [6, 0, 60_000],
    [40, 1, 61_000],
  ])('delay of attempt %i with jitter %f is %i ms', (attempt, jitter, expected) => {
    expect(calculateReconnectDelay(attempt, 1000, 60_000, () => jitter)).toBeCloseTo(expected);
  });

  it.each([
    ['https://api.example.com', 'v1', 'wss://api.example.com/ws/v1/gateway/?ticket=a-b_c'],
    ['http://127.0.0.1:3000/', '', 'ws://127.0.0.1:3000/ws/gateway/?ticket=a-b_c'],
  ])('socket URL for %s (version %j)', (apiUrl, apiVersion, expected) => {
    env.apiUrl = apiUrl;
    env.apiVersion = apiVersion;
    expect(getWebSocketUrl('a-b_c')).toBe(expected);
    expect(getWebSocketUrl('x&y=1')).toMatch(/\?ticket=x%26y%3D1$/);
  });

  it('builds stream keys and detaches socket callbacks', () => {
    expect(channelChatStreamKey('r1')).toBe('channel:r1::chat');
    expect(shareContentStreamKey('s1')).toBe('share:s1::content');
    const socket = new FakeSocket('ws://x');
    socket.onopen = socket.onclose = socket.onerror = socket.onmessage = () => {};
    clearWebSocketHandlers(socket);
    expect([socket.onopen, socket.onmessage, socket.onclose, socket.onerror]).toEqual([
      null,
      null,
      null,
      null,
    ]);
  });
});
