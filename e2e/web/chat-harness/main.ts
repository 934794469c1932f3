/// <reference types="vite/client" />
// The conversation engines of one room view in a page (gateway, history, chat controller, the
// window's message store and ephemeral lists), driven from the test through `window.chat`.
import { QueryClient } from '@tanstack/react-query';
import { setAccessTokenGetter } from '../../../client/core/api/sessionHooks';
import { RoomChatController } from '../../../client/conversations/chat/RoomChatController';
import { generateEphemeralId } from '../../../client/conversations/messages/messageIds';
import { HistoryPatches } from '../../../client/conversations/history/historyPatches';
import { HistorySource } from '../../../client/conversations/history/HistorySource';
import { ephemeralLists } from '../../../client/conversations/messages/EphemeralLists';
import { ephemeralKey } from '../../../client/conversations/messages/messagePlacement';
import { roomMessageStore } from '../../../client/conversations/messages/RoomMessageStore';
import { RealtimeGateway } from '../../../client/conversations/realtime/RealtimeGateway';

export interface ChatHarnessState {
  status: string;
  /** The history's ids, in order, as the view would show them. */
  ids: string[];
  /** History ids without a record in the store. */
  missingRecords: string[];
  local: string[];
  streaming: string[];
  notSent: string[];
  isRefreshing: boolean;
}

export interface ChatHarness {
  start(options: {
    token: string;
    workspaceId: string;
    roomId: string;
    user: { id: string; name: string; email: string };
    repliesEnabled: boolean;
  }): void;
  /** Sends a message as the composer does; returns its client id. */
  send(text: string): string;
  /** Presses Retry on every message shown as not sent; returns how many. */
  retryUnsent(): number;
  state(): ChatHarnessState;
  stop(): void;
}

let gateway: RealtimeGateway | undefined;
let history: HistorySource | undefined;
let controller: RoomChatController | undefined;
let room = '';

const must = <T>(value: T | undefined): T => {
  if (value === undefined) throw new Error('call start first');
  return value;
};

const harness: ChatHarness = {
  start({ token, workspaceId, roomId, user, repliesEnabled }) {
    setAccessTokenGetter(() => token);
    room = roomId;
    const queryClient = new QueryClient({ defaultOptions: { queries: { gcTime: Infinity } } });
    gateway = new RealtimeGateway({ workspaceId });
    gateway.start();
    history = new HistorySource({ roomId, repliesEnabled }, { queryClient });
    controller = new RoomChatController(
      { roomId },
      {
        gateway,
        history,
        patches: new HistoryPatches(queryClient, roomMessageStore),
        navigate: () => {},
        repliesEnabled: () => repliesEnabled,
        currentUser: () => user,
      },
    );
    history.start();
    controller.start();
    controller.setFocused(true);
  },
  send(text) {
    return must(controller).handleSendMessage({
      message: text,
      originalMessageId: generateEphemeralId(),
      mode: 'nimbrelagent-pro',
    });
  },
  retryUnsent() {
    const unsent = harness.state().notSent;
    for (const id of unsent) must(controller).retrySend(id);
    return unsent.length;
  },
  state() {
    const snapshot = must(history).getSnapshot();
    const { local, streaming } = ephemeralLists.get(ephemeralKey(room));
    return {
      status: must(gateway).connectionStatus,
      ids: [...snapshot.messageIds],
      missingRecords: snapshot.messageIds.filter((id) => !roomMessageStore.has(room, id)),
      local: [...local],
      streaming: [...streaming],
      notSent: local.filter((id) => roomMessageStore.get(room, id)?.deliveryStatus === 'not_sent'),
      isRefreshing: snapshot.isRefreshing,
    };
  },
  stop() {
    controller?.dispose();
    history?.stop();
    gateway?.destroy();
  },
};

(window as unknown as { chat: ChatHarness }).chat = harness;
