/// <reference types="vite/client" />
// The gateway engine alone in a page, driven from the test through `window.realtime`.
import { setAccessTokenGetter } from '../../../client/core/api/sessionHooks';
import { browserGatewayEnvironment } from '../../../client/conversations/realtime/gatewayEnvironment';
import type { RealtimeGatewaySettings } from '../../../client/conversations/realtime/gatewaySettings';
import { RealtimeGateway } from '../../../client/conversations/realtime/RealtimeGateway';

export interface RealtimeHarness {
  start(options: {
    token: string;
    workspaceId: string | null;
    settings?: Partial<RealtimeGatewaySettings>;
  }): void;
  statuses: string[];
  /** Every (stream key, data) pair the handlers saw. */
  events: [string, Record<string, unknown>][];
  /** Frames sent, per socket in opening order. */
  sent: { type: string; payload: Record<string, unknown> }[][];
  status(): string;
  subscribe(key: string): void;
  unsubscribe(key: string): void;
  sendCommand(name: string, key: string, args?: Record<string, unknown>): void;
  setWorkspaceId(id: string | null): void;
  destroy(): void;
}

let gateway: RealtimeGateway | undefined;
const must = () => {
  if (!gateway) throw new Error('call start first');
  return gateway;
};

const harness: RealtimeHarness = {
  statuses: [],
  events: [],
  sent: [],
  start({ token, workspaceId, settings }) {
    setAccessTokenGetter(() => token);
    const env = browserGatewayEnvironment();
    gateway = new RealtimeGateway({
      workspaceId,
      settings,
      environment: {
        createSocket: (url) => {
          const socket = new WebSocket(url);
          const frames: RealtimeHarness['sent'][number] = [];
          harness.sent.push(frames);
          const send = socket.send.bind(socket);
          socket.send = (data: string) => {
            frames.push(JSON.parse(data) as (typeof frames)[number]);
            send(data);
          };
          return socket;
        },
        log: env.log,
      },
    });
    gateway.subscribeState(() => {
      const status = must().connectionStatus;
      if (harness.statuses.at(-1) !== status) harness.statuses.push(status);
    });
    gateway.addEventHandler((key, data) => harness.events.push([key, data]));
    gateway.start();
  },
  status: () => must().connectionStatus,
  subscribe: (key) => must().subscribe(key),
  unsubscribe: (key) => must().unsubscribe(key),
  sendCommand: (name, key, args) => must().sendCommand(name, key, args),
  setWorkspaceId: (id) => must().setWorkspaceId(id),
  destroy: () => must().destroy(),
};

(window as unknown as { realtime: RealtimeHarness }).realtime = harness;
