import { vi } from 'vitest';
import { keysToSnakeCase } from '../../core/api/keyConversion';
import { readHistory } from '../history/historyEntries';
import { HistoryPatches } from '../history/historyPatches';
import { HistorySource } from '../history/HistorySource';
import { createFakeHistoryService, testQueryClient } from '../history/testing';
import { EphemeralLists } from '../messages/EphemeralLists';
import { ephemeralKey } from '../messages/messagePlacement';
import { RoomMessageStore } from '../messages/RoomMessageStore';
import { createGatewayHarness, type FakeSocket } from '../realtime/testing';
import { RoomChatController, type ChatView } from './RoomChatController';

export const ROOM = 'room-1';
export const ME = { id: 'me', name: 'Me', email: 'me@example.test' };

export interface ChatHarnessOptions extends Partial<ChatView> {
  repliesEnabled?: boolean;
  /** Let the first page load before returning (default true). */
  loaded?: boolean;
}

/**
 * A chat controller wired to a fake gateway socket, a real history over a fake service, and
 * stores of its own. Use with fake timers. `emit` plays the service's side of the room's stream.
 */
export async function createChatHarness(options: ChatHarnessOptions = {}) {
  const { repliesEnabled = true, loaded = true } = options;
  // No heartbeat: tests move the clock by minutes and play no pongs.
  const gateway = createGatewayHarness({ settings: { heartbeatInterval: 3_600_000 } });
  gateway.gateway.start();
  const socket = await gateway.connectNow();
  const service = createFakeHistoryService();
  const client = testQueryClient();
  const store = new RoomMessageStore();
  const ephemeral = new EphemeralLists();
  const patches = new HistoryPatches(client, store);
  const navigate = vi.fn();
  const notify = vi.fn();
  const log = { warn: vi.fn(), error: vi.fn(), info: vi.fn() };
  let user: typeof ME | null = ME;
  const view: ChatView = {
    roomId: options.roomId ?? ROOM,
    threadRootId: options.threadRootId,
    targetMessageId: options.targetMessageId,
  };

  const history = new HistorySource(
    { ...view, repliesEnabled },
    { queryClient: client, store, api: service.api, log },
  );
  const controller = new RoomChatController(view, {
    gateway: gateway.gateway,
    history,
    store,
    ephemeral,
    patches,
    navigate,
    notify,
    log,
    repliesEnabled: () => repliesEnabled,
    currentUser: () => user,
    timezone: () => 'Europe/Berlin',
  });

  const harness = {
    gateway,
    socket: socket as FakeSocket,
    service,
    client,
    store,
    ephemeral,
    history,
    controller,
    navigate,
    notify,
    log,
    setUser(next: typeof ME | null) {
      user = next;
    },
    /** Mounts the view: history first, then the controller, focused. */
    open() {
      history.start();
      controller.start();
      controller.setFocused(true);
    },
    close() {
      controller.dispose();
      history.stop();
      gateway.gateway.destroy();
    },
    /** An event on the room's chat stream, written the way the service writes it. */
    emit(event: string, fields: Record<string, unknown> = {}) {
      harness.socket.receive({
        v: 1,
        type: 'event',
        payload: {
          stream_key: `channel:${view.roomId}::chat`,
          data: keysToSnakeCase({ event, ...fields }),
        },
      });
    },
    acknowledgeSubscription() {
      harness.socket.receive({
        v: 1,
        type: 'event',
        payload: { stream_key: `channel:${view.roomId}::chat`, data: { status: 'subscribed' } },
      });
    },
    /** Commands the controller sent, by name. */
    commands(name?: string) {
      return harness.socket
        .sent('command')
        .filter((c) => name === undefined || c.name === name)
        .map((c) => c.args as Record<string, unknown>);
    },
    roomIds(): string[] {
      return (
        readHistory(client, { roomId: view.roomId, repliesEnabled })?.pages.flatMap(
          (p) => p.messageIds,
        ) ?? []
      );
    },
    threadIds(threadRootId: string): string[] {
      return (
        readHistory(client, { roomId: view.roomId, threadRootId, repliesEnabled })?.pages.flatMap(
          (p) => p.messageIds,
        ) ?? []
      );
    },
    local(threadRootId?: string) {
      return ephemeral.get(ephemeralKey(view.roomId, threadRootId)).local;
    },
    streaming(threadRootId?: string) {
      return ephemeral.get(ephemeralKey(view.roomId, threadRootId)).streaming;
    },
    async settle() {
      await vi.advanceTimersByTimeAsync(0);
    },
  };
  if (loaded) {
    harness.open();
    await harness.settle();
  }
  return harness;
}

export type ChatHarness = Awaited<ReturnType<typeof createChatHarness>>;
