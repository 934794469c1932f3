import { queryClient } from '../../core/query/queryCache';
import { UserStore } from '../../core/stores/namedStores';
import { showToast } from '../../core/ui/toastStore';
import { HistoryPatches } from '../history/historyPatches';
import type { CatchUpResult, HistorySnapshot } from '../history/HistorySource';
import { editMessage, type EditMessageBody } from '../history/messagesApi';
import { ephemeralLists, type EphemeralLists } from '../messages/EphemeralLists';
import type { SignedInAuthor } from '../messages/recordBuilders';
import { roomMessageStore, type RoomMessageStore } from '../messages/RoomMessageStore';
import type { ChatStreamGateway } from '../realtime/ChatStreamSubscription';
import type { ERealtimeConnectionStatus } from '../realtime/connectionStatus';
import { globalScheduler, type GatewayScheduler } from '../realtime/gatewayEnvironment';
import { translateChats, type ChatNotice, type Translate } from './chatTexts';

/** What a chat controller needs of the window's gateway. */
export interface ChatControllerGateway extends ChatStreamGateway {
  readonly connectionStatus: ERealtimeConnectionStatus;
  readonly isConnected: boolean;
  subscribeState(listener: () => void): () => void;
}

/** What a chat controller needs of its view's history. */
export interface ChatHistory {
  getSnapshot(): HistorySnapshot;
  subscribe(listener: () => void): () => void;
  refetchInitial(options?: { quiet?: boolean }): Promise<void>;
  fetchLatest(): Promise<CatchUpResult>;
}

export interface ChatControllerEnvironment {
  gateway: ChatControllerGateway;
  history: ChatHistory;
  store: RoomMessageStore;
  ephemeral: EphemeralLists;
  patches: HistoryPatches;
  scheduler: GatewayScheduler;
  /** The signed-in user; null while none is known. */
  currentUser(): SignedInAuthor | null;
  /** The room's replies setting (threads in use). */
  repliesEnabled(): boolean;
  notify(notice: ChatNotice): void;
  /** Route changes the service asks for (a direct message started by a message). */
  navigate(path: string, options: { replace: boolean }): void;
  /** A message arrived: the room moves up in the room lists. */
  onRoomActivity(roomId: string): void;
  editMessage(roomId: string, messageId: string, body: EditMessageBody): Promise<void>;
  translate: Translate;
  /** The user's IANA time zone, sent with messages for the agent. */
  timezone(): string;
  log: Pick<Console, 'warn' | 'error' | 'info'>;
}

function storedUser(): SignedInAuthor | null {
  const user = UserStore.get();
  if (!user?.id) return null;
  const text = (value: unknown) => (typeof value === 'string' ? value : undefined);
  return { id: user.id, name: text(user.name), email: text(user.email) };
}

function deviceTimezone(): string {
  return Intl.DateTimeFormat().resolvedOptions().timeZone;
}

/** The browser's defaults; gateway, history, navigation and the room's setting come from the view. */
export function defaultChatEnvironment(): Omit<
  ChatControllerEnvironment,
  'gateway' | 'history' | 'navigate' | 'repliesEnabled'
> {
  return {
    store: roomMessageStore,
    ephemeral: ephemeralLists,
    patches: new HistoryPatches(queryClient, roomMessageStore),
    scheduler: globalScheduler,
    currentUser: storedUser,
    notify: (notice) => showToast(notice),
    onRoomActivity: () => {},
    editMessage,
    translate: translateChats,
    timezone: deviceTimezone,
    log: console,
  };
}
