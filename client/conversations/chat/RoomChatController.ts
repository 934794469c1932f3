import { getDMsRoute, getRoomPath } from '../../core/navigation/routeBuilders';
import { ERoomTab } from '../../core/navigation/routes';
import { applyLocalMessageDeletion } from '../messages/messageDeletion';
import { errorNoticeId, responseSlotId } from '../messages/messageIds';
import { ephemeralKey, threadPlacementOf } from '../messages/messagePlacement';
import {
  EDeliveryStatus,
  EMessageCategory,
  EMessageRole,
  EMessageType,
  type ContentPart,
  type MessageRecord,
  type SentMessageArgs,
} from '../messages/messageRecord';
import {
  buildErrorNotice,
  buildOptimisticUserMessage,
  buildResponseSlot,
  clientTimestamp,
  generateAiMessage,
  generateUserMessage,
  type NewMessageFields,
} from '../messages/recordBuilders';
import { mapStreamedParts, type StreamedPart } from '../messages/streamedParts';
import { ChatStreamSubscription } from '../realtime/ChatStreamSubscription';
import {
  EWebSocketIncomingEvent,
  type ChatErrorEvent,
  type ChatEvent,
} from '../realtime/chatEvents';
import type { ERealtimeConnectionStatus } from '../realtime/connectionStatus';
import type { TimerHandle } from '../realtime/gatewayEnvironment';
import type { RealtimeEventHandler } from '../realtime/protocol';
import { AcceptedMessages } from './AcceptedMessages';
import { defaultChatEnvironment, type ChatControllerEnvironment } from './chatEnvironment';
import { chatErrorNotice, editFailedNotice, sendFailedNotice } from './chatTexts';
import { PendingSends } from './PendingSends';
import { CANCELLED_MEMORY_MS, EResponseStage, ResponseProgress } from './ResponseProgress';
import { TypingTable, type TypingEntry } from './TypingTable';

const LOG_PREFIX = '[RoomChat]';

/**
 * After a reconnect, the catch-up waits for the service to confirm this room's subscription, so
 * that nothing posted between the catch-up read and the subscription is missed; at most this long.
 */
export const SUBSCRIPTION_ACK_WAIT_MS = 3000;

// Events about messages and answers that must wait until the view's history has loaded: applied
// to a history that is about to be replaced, they would be lost.
const QUEUED_UNTIL_LOADED: ReadonlySet<string> = new Set([
  EWebSocketIncomingEvent.NewMessage,
  EWebSocketIncomingEvent.ReactionUpdate,
  EWebSocketIncomingEvent.MessageEdited,
  EWebSocketIncomingEvent.MessageDeleted,
  EWebSocketIncomingEvent.ReplyMetadataUpdate,
  EWebSocketIncomingEvent.StatusUpdate,
  EWebSocketIncomingEvent.AiChunkBroadcast,
  EWebSocketIncomingEvent.AiComplete,
  EWebSocketIncomingEvent.AiCancelled,
]);

export interface ChatView {
  roomId: string;
  threadRootId?: string | null;
  targetMessageId?: string | null;
}

/** What the composer hands over. */
export interface ChatSendInput {
  message: string;
  filePaths?: string[];
  mentions?: { name: string; id: string }[];
  originalMessageId: string;
  dmUserIds?: string[];
  enableConnectors?: boolean;
  isBroadcast?: boolean;
  threadRootId?: string | null;
  /** The agent model chosen in the composer. */
  mode: string;
}

export interface EditedAttachment {
  /** File-space path of a new attachment, or the attachment id of a kept one. */
  path: string;
  fileName: string;
}

export interface ChatEdit {
  text: string;
  kept: EditedAttachment[];
  added: EditedAttachment[];
}

/** What screens read of a controller; a new object after every change. */
export interface ChatControllerState {
  connectionStatus: ERealtimeConnectionStatus;
  isConnected: boolean;
  typingUsers: readonly TypingEntry[];
  activeAiResponses: ReadonlySet<string>;
}

type Event = ChatEvent | ChatErrorEvent;

function str(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

/**
 * Applies one conversation view's chat stream to the message store and histories, and sends the
 * view's messages and commands. Agent answers are shown through a response slot that the
 * answer's events move forward stage by stage (never back), until the stored answer replaces it.
 * Events about messages wait until the view's history has loaded; after a reconnect the view
 * catches up with what it missed.
 */
export class RoomChatController {
  readonly roomId: string;
  readonly threadRootId: string | undefined;
  readonly targetMessageId: string | undefined;

  private readonly env: ChatControllerEnvironment;
  private readonly progress: ResponseProgress;
  private readonly accepted: AcceptedMessages;
  private readonly typing: TypingTable;
  private readonly pending: PendingSends;
  private readonly listeners = new Set<() => void>();

  // Wiring of one run (start to stop).
  private binding: ChatStreamSubscription | null = null;
  private cleanups: (() => void)[] = [];
  private running = false;
  private disposed = false;
  private runId = 0;

  private queue: Event[] = [];
  private firstLoadDone = false;
  private reloading = false;
  private focused = false;
  private wasConnected = false;
  private timesConnected = 0;
  private ackWait: TimerHandle | undefined;
  private state: ChatControllerState | undefined;

  /** Nothing happens until `start`. */
  constructor(
    view: ChatView,
    environment: Partial<ChatControllerEnvironment> &
      Pick<ChatControllerEnvironment, 'gateway' | 'history' | 'navigate' | 'repliesEnabled'>,
  ) {
    this.roomId = view.roomId;
    this.threadRootId = view.threadRootId || undefined;
    this.targetMessageId = view.targetMessageId || undefined;
    this.env = { ...defaultChatEnvironment(), ...environment };
    const { scheduler } = this.env;
    this.progress = new ResponseProgress(scheduler, () => this.changed());
    this.accepted = new AcceptedMessages(scheduler);
    this.typing = new TypingTable(scheduler, () => this.changed());
    this.pending = new PendingSends(scheduler, (id) => this.markNotSent(id));
  }

  /**
   * Binds the room's chat stream and follows the gateway and the history. `stop` undoes it;
   * starting again continues where the controller was.
   */
  start(): void {
    if (this.running) return;
    this.running = true;
    this.runId++;
    this.reloading = false;
    const { scheduler, gateway, history, log } = this.env;
    const binding = new ChatStreamSubscription(gateway, this.roomId, (e) => this.receive(e), {
      scheduler,
      log,
    });
    this.binding = binding;
    if (gateway.isConnected && this.timesConnected === 0) this.timesConnected = 1;
    this.wasConnected = gateway.isConnected;
    const ackHandler: RealtimeEventHandler = (streamKey, data) => {
      if (streamKey === binding.streamKey && data.status === 'subscribed') this.onSubscribed();
    };
    gateway.addEventHandler(ackHandler);
    this.cleanups = [
      gateway.subscribeState(() => this.onGatewayState()),
      history.subscribe(() => this.onHistoryChange()),
      () => gateway.removeEventHandler(ackHandler),
    ];
    this.accepted.start();
    this.seedActive();
    this.adoptUnsentMessages();
    this.onHistoryChange();
    if (this.firstLoadDone) this.replayQueue();
  }

  /** Releases the stream binding, listeners and timers of this run. */
  stop(): void {
    if (!this.running) return;
    this.running = false;
    this.focused = false;
    this.binding?.dispose();
    this.binding = null;
    for (const cleanup of this.cleanups) cleanup();
    this.cleanups = [];
    if (this.ackWait !== undefined) this.env.scheduler.clearTimeout(this.ackWait);
    this.ackWait = undefined;
    this.accepted.stop();
  }

  /** Stops for good: answers' timers and the waits for acceptance end too. */
  dispose(): void {
    this.disposed = true;
    this.stop();
    this.progress.dispose();
    this.typing.dispose();
    this.pending.dispose();
    this.queue = [];
    this.listeners.clear();
  }

  // ---- state for screens ----

  get connectionStatus(): ERealtimeConnectionStatus {
    return this.env.gateway.connectionStatus;
  }

  get isConnected(): boolean {
    return this.env.gateway.isConnected;
  }

  get typingUsers(): readonly TypingEntry[] {
    return this.typing.forView(this.roomId, this.threadRootId);
  }

  get activeAiResponses(): ReadonlySet<string> {
    return this.progress.active;
  }

  getState = (): ChatControllerState => {
    this.state ??= {
      connectionStatus: this.connectionStatus,
      isConnected: this.isConnected,
      typingUsers: this.typingUsers,
      activeAiResponses: this.activeAiResponses,
    };
    return this.state;
  };

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** Stop is offered on an answer still streaming into its slot. */
  canCancel(record: MessageRecord): boolean {
    return (
      record.isEphemeral === true &&
      Boolean(record.threadRootId) &&
      Boolean(record.triggeringMessageId) &&
      this.progress.active.has(record.triggeringMessageId ?? '')
    );
  }

  /** Regenerate is offered on the user's own messages and on answers to them. */
  canRegenerate(record: MessageRecord): boolean {
    const user = this.env.currentUser();
    if (!user || record.isEphemeral) return false;
    if (record.role === EMessageRole.User) return record.userId === user.id;
    if (record.role !== EMessageRole.Assistant || !record.triggeringMessageId) return false;
    return this.env.store.get(this.roomId, record.triggeringMessageId)?.userId === user.id;
  }

  // ---- life cycle ----

  /** The view is on screen (its route is mounted): subscribe, and reload a stale history. */
  setFocused(focused: boolean): void {
    if (!this.running || focused === this.focused) return;
    this.focused = focused;
    this.binding?.setFocused(focused);
    if (!focused) return;
    const snapshot = this.env.history.getSnapshot();
    if (this.reloading || snapshot.isLoading || snapshot.isRefreshing) return;
    if (snapshot.isStale) this.reload();
    else this.finishLoad();
  }

  // ---- operations ----

  /** Shows the message at once and sends it; returns its client message id. */
  handleSendMessage(input: ChatSendInput): string {
    const args: SentMessageArgs = {
      message: input.message,
      filePaths: input.filePaths ?? [],
      ...(input.mentions?.length ? { mentions: input.mentions } : {}),
      originalMessageId: input.originalMessageId,
      ...(input.dmUserIds?.length ? { dmUserIds: input.dmUserIds } : {}),
      enableConnectors: input.enableConnectors === true,
      ...(this.threadRootId ? { threadRootId: this.threadRootId } : {}),
      isBroadcast: input.isBroadcast === true,
      mode: input.mode,
      timezone: this.env.timezone(),
    };
    this.addOptimisticMessage(args, input.threadRootId ?? undefined);
    this.binding?.sendMessage(args);
    this.pending.track(args.originalMessageId);
    return args.originalMessageId;
  }

  /** Sends a message shown as not sent again, under the same client id (the service de-duplicates). */
  retrySend(clientMessageId: string): void {
    const record = this.env.store.get(this.roomId, clientMessageId);
    if (!record?.sentArgs || record.deliveryStatus !== EDeliveryStatus.NotSent) return;
    this.env.store.update(this.roomId, clientMessageId, {
      deliveryStatus: EDeliveryStatus.Sending,
    });
    this.binding?.sendMessage(record.sentArgs);
    this.pending.track(clientMessageId);
  }

  /** Removes a message shown as not sent. */
  discardUnsent(clientMessageId: string): void {
    this.pending.forget(clientMessageId);
    this.removeLocal(clientMessageId);
  }

  handleCancelMessage(triggeringMessageId: string, threadRootId?: string | null): void {
    this.progress.cancel(triggeringMessageId);
    this.removeSlot(triggeringMessageId, threadRootId);
    this.progress.forgetStage(triggeringMessageId);
    this.progress.deactivate(triggeringMessageId);
    this.binding?.cancelMessage(triggeringMessageId);
  }

  handleRegenerateMessage(triggeringMessageId: string): void {
    this.removeSlot(triggeringMessageId, this.threadRootId ?? triggeringMessageId);
    this.progress.forgetStage(triggeringMessageId);
    this.progress.uncancel(triggeringMessageId);
    this.progress.deactivate(triggeringMessageId);
    this.binding?.regenerateMessage(triggeringMessageId, this.env.timezone());
  }

  handleAnswerQuestion(triggeringMessageId: string, answer: string): void {
    this.binding?.answerQuestion(triggeringMessageId, answer);
  }

  handleSendTypingStarted(): void {
    this.binding?.startTyping(this.threadRootId ?? null);
  }

  handleSendTypingStopped(): void {
    this.binding?.stopTyping(this.threadRootId ?? null);
  }

  /**
   * Shows the edit at once and sends it; on failure the message is put back and a notice shown.
   * Resolves to whether the edit was saved.
   */
  async handleEditMessage(messageId: string, edit: ChatEdit): Promise<boolean> {
    const { store } = this.env;
    const record = store.get(this.roomId, messageId);
    if (!record) return false;
    const original = { content: record.content, editedAt: record.editedAt };
    const reference = (attachment: EditedAttachment): ContentPart => ({
      type: EMessageType.File,
      attachmentId: attachment.path,
      storagePath: attachment.path,
      fileName: attachment.fileName,
      mimeType: 'application/octet-stream',
    });
    // A kept attachment keeps its stored part whole (its type, MIME type, size, previews); only
    // new ones are shown as plain file references until the service's record arrives.
    const keptPart = (attachment: EditedAttachment): ContentPart => {
      const path = attachment.path.replace(/^\//, '');
      const stored = record.content.find(
        (part) =>
          part.type !== EMessageType.Text &&
          (part.attachmentId === path ||
            part.storagePath === path ||
            part.attachmentId === attachment.path),
      );
      return stored ?? reference(attachment);
    };
    const files: ContentPart[] = [...edit.kept.map(keptPart), ...edit.added.map(reference)];
    store.update(this.roomId, messageId, {
      content: [{ type: EMessageType.Text, text: edit.text }, ...files],
      editedAt: clientTimestamp(this.env.scheduler.now()),
    });
    const withSlash = (path: string) => (path.startsWith('/') ? path : `/${path}`);
    try {
      await this.env.editMessage(this.roomId, messageId, {
        messageText: edit.text,
        existingAttachments: edit.kept.map((attachment) => attachment.path),
        filePaths: edit.added.map((attachment) => withSlash(attachment.path)),
      });
      return true;
    } catch (error) {
      this.env.log.warn(LOG_PREFIX, 'Editing a message failed:', error);
      store.update(this.roomId, messageId, original);
      this.env.notify(editFailedNotice(this.env.translate));
      return false;
    }
  }

  // ---- event intake ----

  private receive(event: Event): void {
    if (this.disposed) return;
    // Stopped while its view is re-created: the stream binding still hands over what arrives for
    // a moment; it waits here for the next start instead of being lost.
    if (!this.running) {
      this.queue.push(event);
      return;
    }
    if (QUEUED_UNTIL_LOADED.has(event.event) && (!this.firstLoadDone || this.reloading)) {
      this.queue.push(event);
      return;
    }
    this.handle(event);
  }

  private replayQueue(): void {
    const events = this.queue;
    this.queue = [];
    for (const event of events) this.handle(event);
  }

  private handle(event: Event): void {
    const data = event as Record<string, unknown>;
    switch (event.event) {
      case EWebSocketIncomingEvent.NewMessage:
        return this.onNewMessage(data as NewMessageFields);
      case EWebSocketIncomingEvent.MessageEdited:
        return void this.env.patches.update(this.roomId, String(data.messageId), {
          content: Array.isArray(data.content) ? (data.content as ContentPart[]) : [],
          editedAt: str(data.editedAt) ?? null,
        });
      case EWebSocketIncomingEvent.ReactionUpdate:
        return void this.env.patches.update(this.roomId, String(data.messageId), {
          reactions: (data.reactions ?? {}) as MessageRecord['reactions'],
        });
      case EWebSocketIncomingEvent.ReplyMetadataUpdate:
        return void this.env.patches.update(this.roomId, String(data.threadRootId), {
          replyMetadata: {
            totalReplyCount: data.totalReplyCount as number | undefined,
            firstParticipantIds: data.firstParticipantIds as string[] | undefined,
            uniqueParticipantCount: data.uniqueParticipantCount as number | undefined,
            lastActivityAt: data.lastActivityAt as string | undefined,
            aiSummary: data.aiSummary as string | undefined,
          },
        });
      case EWebSocketIncomingEvent.MessageDeleted: {
        const messageId = str(data.messageId);
        if (messageId) {
          const { store, patches } = this.env;
          applyLocalMessageDeletion(this.roomId, messageId, this.repliesEnabled(), store, patches);
        }
        return;
      }
      case EWebSocketIncomingEvent.StatusUpdate:
        return this.onStatusUpdate(data);
      case EWebSocketIncomingEvent.AiChunkBroadcast:
        return this.onChunk(data);
      case EWebSocketIncomingEvent.AiComplete:
        return this.onComplete(data);
      case EWebSocketIncomingEvent.AiCancelled:
        return this.onCancelled(data);
      case EWebSocketIncomingEvent.Error:
        return this.onError(event as ChatErrorEvent);
      case EWebSocketIncomingEvent.TypingStarted:
        return this.onTypingStarted(data);
      case EWebSocketIncomingEvent.TypingStopped: {
        const userId = str(data.userId);
        if (userId) this.typing.stop(userId);
        return;
      }
      case EWebSocketIncomingEvent.RedirectToChannel: {
        const channelId = str(data.channelId);
        if (channelId) this.env.navigate(getRoomPath(channelId, ERoomTab.DMs), { replace: true });
        return;
      }
      case EWebSocketIncomingEvent.MessageAccepted:
        return this.onAccepted(data);
      case EWebSocketIncomingEvent.ToolUse:
      case EWebSocketIncomingEvent.ToolResult:
      case EWebSocketIncomingEvent.Pong:
      case EWebSocketIncomingEvent.Connected:
      case EWebSocketIncomingEvent.Updates:
        return;
      default:
        this.env.log.warn(LOG_PREFIX, 'Unhandled WebSocket event:', event);
    }
  }

  // ---- handlers ----

  private onNewMessage(event: NewMessageFields): void {
    if (typeof event.id !== 'string') return;
    const placement = threadPlacementOf({ id: event.id, threadRootId: str(event.threadRootId) });
    if (event.role === EMessageRole.Assistant) {
      const triggering = str(event.triggeringMessageId);
      if (triggering) {
        this.removeSlot(triggering, placement);
        // The stored answer is final: events of its stream still in flight must not bring a
        // slot back.
        this.progress.setStage(triggering, EResponseStage.Complete);
      }
      const original = str(event.originalMessageId);
      if (original) this.removeErrorNotice(original, placement);
      this.addAgentMessage(generateAiMessage(event));
    } else {
      const original = str(event.originalMessageId);
      if (original) {
        this.pending.accept(original);
        this.removeLocal(original);
        this.removeErrorNotice(original, placement);
      }
      this.addUserMessage(generateUserMessage(event));
    }
    this.env.onRoomActivity(this.roomId);
  }

  private addUserMessage(record: MessageRecord): void {
    const { patches } = this.env;
    const replies = this.repliesEnabled();
    const placement = threadPlacementOf(record);
    if (replies && placement) patches.putInThread(this.roomId, placement, record, replies);
    if (!replies || !placement || record.isBroadcast)
      patches.putInRoom(this.roomId, record, replies);
  }

  private addAgentMessage(record: MessageRecord): void {
    const placement = threadPlacementOf(record);
    if (!placement) {
      this.env.log.warn(LOG_PREFIX, 'AI message received without threadRootId', record);
      return;
    }
    const { patches } = this.env;
    const replies = this.repliesEnabled();
    if (!replies) {
      patches.putInRoom(this.roomId, record, replies);
      return;
    }
    patches.putInThread(this.roomId, placement, record, replies);
    // The answer to a room-level message shows under it in the room and opens its thread.
    if (record.triggeringMessageId === placement) patches.putInRoom(this.roomId, record, replies);
  }

  private onStatusUpdate(event: Record<string, unknown>): void {
    const triggering = str(event.triggeringMessageId);
    if (!triggering || this.progress.isCancelled(triggering)) return;
    const threadRootId = str(event.threadRootId);
    const original = str(event.originalMessageId);
    const stage = this.progress.stageOf(triggering);
    switch (event.status) {
      case 'pending':
        if (stage > EResponseStage.Pending) return;
        if (original) this.removeErrorNotice(original, threadRootId);
        this.putSlot(triggering, threadRootId, EMessageCategory.PendingStatus, []);
        this.progress.setStage(triggering, EResponseStage.Pending);
        return;
      case 'thinking':
        if (stage > EResponseStage.Thinking) return;
        if (original) this.removeErrorNotice(original, threadRootId);
        this.putSlot(triggering, threadRootId, EMessageCategory.Status, []);
        this.progress.setStage(triggering, EResponseStage.Thinking);
        this.progress.activate(triggering);
        return;
      case 'idle':
        this.removeSlot(triggering, threadRootId);
        this.progress.deactivate(triggering);
        this.progress.setStage(triggering, EResponseStage.Complete);
        return;
    }
  }

  private onChunk(event: Record<string, unknown>): void {
    const triggering = str(event.triggeringMessageId);
    if (!triggering || this.progress.isCancelled(triggering)) return;
    if (this.progress.stageOf(triggering) > EResponseStage.Chunk) return;
    const parts = Array.isArray(event.messagesUntilNow)
      ? (event.messagesUntilNow as StreamedPart[])
      : [];
    const text = typeof event.content === 'string' ? event.content : '';
    if (parts.length === 0 && !text) return;
    // Every chunk holds the whole answer so far: the slot's content is replaced.
    const content: ContentPart[] =
      parts.length > 0
        ? mapStreamedParts(parts)
        : [{ type: EMessageType.Text, text, streamIndex: 0 }];
    this.putSlot(triggering, str(event.threadRootId), EMessageCategory.Response, content);
    this.progress.setStage(triggering, EResponseStage.Chunk);
    this.progress.activate(triggering);
  }

  private onComplete(event: Record<string, unknown>): void {
    const triggering = str(event.triggeringMessageId);
    if (!triggering || this.progress.isCancelled(triggering)) return;
    const full = event.fullResponse;
    const empty =
      full === undefined ||
      full === null ||
      full === '' ||
      (Array.isArray(full) && full.length === 0);
    // A non-empty answer keeps its slot until the stored answer replaces it.
    if (empty) this.removeSlot(triggering, str(event.threadRootId));
    this.progress.setStage(triggering, EResponseStage.Complete);
  }

  private onCancelled(event: Record<string, unknown>): void {
    const triggering = str(event.triggeringMessageId);
    if (!triggering) return;
    this.progress.cancel(triggering, CANCELLED_MEMORY_MS);
    this.removeSlot(triggering, str(event.threadRootId));
    this.progress.forgetStage(triggering);
    this.progress.deactivate(triggering);
  }

  private onError(event: ChatErrorEvent): void {
    const text = typeof event.error === 'string' ? event.error : '';
    if (event.redirect === 'dms') {
      this.env.navigate(getDMsRoute(), { replace: true });
      this.env.notify(sendFailedNotice(text, this.env.translate));
      return;
    }
    const original = str(event.originalMessageId);
    const triggering = str(event.triggeringMessageId);
    const threadRootId =
      str((event as unknown as Record<string, unknown>).threadRootId) ?? this.threadRootId;
    this.addErrorNotice(original, triggering, threadRootId, text);
    if (triggering) this.progress.deactivate(triggering);
    // The service refused the message: it can be sent again.
    if (original) this.pending.fail(original);
    this.env.notify(chatErrorNotice(event.code, text, this.env.translate));
  }

  private onTypingStarted(event: Record<string, unknown>): void {
    const userId = str(event.userId);
    if (!userId || userId === this.env.currentUser()?.id) return;
    this.typing.start({
      userId,
      userName: typeof event.userName === 'string' ? event.userName : '',
      timestamp: str(event.timestamp),
      roomId: str(event.channelId) ?? this.roomId,
      threadRootId: typeof event.threadRootId === 'string' ? event.threadRootId : '',
    });
  }

  private onAccepted(event: Record<string, unknown>): void {
    const original = str(event.originalMessageId);
    if (!original || !this.accepted.accept(original)) return;
    if (this.pending.accept(original) || this.isUnsent(original)) {
      this.env.store.update(this.roomId, original, { deliveryStatus: undefined });
    }
    const redirect = event.redirectToChannel as { channelId?: unknown } | undefined;
    const channelId = str(redirect?.channelId);
    if (channelId && this.accepted.claimRedirect(original)) {
      this.env.navigate(getRoomPath(channelId, ERoomTab.DMs), { replace: true });
    }
  }

  // ---- slots, optimistic messages, error notices ----

  private repliesEnabled(): boolean {
    return this.env.repliesEnabled();
  }

  /** The lists a slot of this answer is listed in. */
  private slotKeys(triggering: string, threadRootId: string | null | undefined): string[] {
    const room = ephemeralKey(this.roomId);
    if (!this.repliesEnabled() || !threadRootId) return [room];
    const thread = ephemeralKey(this.roomId, threadRootId);
    return triggering === threadRootId ? [thread, room] : [thread];
  }

  private putSlot(
    triggering: string,
    threadRootId: string | undefined,
    category: EMessageCategory,
    content: ContentPart[],
  ): void {
    const { store, ephemeral } = this.env;
    const id = responseSlotId(triggering);
    const existing = store.get(this.roomId, id);
    const root = threadRootId ?? existing?.threadRootId ?? undefined;
    if (existing) {
      store.upsert(this.roomId, { id, content, category, threadRootId: root });
    } else {
      const slot = buildResponseSlot(triggering, root, category, content, this.env.scheduler.now());
      store.set(this.roomId, slot);
    }
    for (const key of this.slotKeys(triggering, root)) ephemeral.add(key, 'streaming', id);
  }

  private removeSlot(triggering: string, threadRootId: string | null | undefined): void {
    const { store, ephemeral } = this.env;
    const id = responseSlotId(triggering);
    const storedRoot = store.get(this.roomId, id)?.threadRootId;
    store.remove(this.roomId, id);
    const keys = new Set([
      ...this.slotKeys(triggering, threadRootId),
      ...this.slotKeys(triggering, storedRoot),
    ]);
    for (const key of keys) ephemeral.remove(key, 'streaming', id);
  }

  private addOptimisticMessage(args: SentMessageArgs, threadRootId: string | undefined): void {
    const user = this.env.currentUser();
    if (!user) {
      this.env.log.warn(
        LOG_PREFIX,
        'Cannot add user message: currentUser is null. Message will not be shown optimistically.',
      );
      return;
    }
    const record = buildOptimisticUserMessage(
      { ...args, threadRootId },
      user,
      this.env.scheduler.now(),
    );
    // Retry must send exactly what was sent the first time.
    record.sentArgs = args;
    this.env.store.set(this.roomId, record);
    const key =
      this.repliesEnabled() && threadRootId
        ? ephemeralKey(this.roomId, threadRootId)
        : ephemeralKey(this.roomId);
    this.env.ephemeral.add(key, 'local', record.id);
  }

  /** Removes a local record from the store and from every list of the room. */
  private removeLocal(id: string): void {
    const { store, ephemeral } = this.env;
    store.remove(this.roomId, id);
    for (const key of ephemeral.keysOfRoom(this.roomId)) ephemeral.remove(key, 'local', id);
  }

  private addErrorNotice(
    original: string | undefined,
    triggering: string | undefined,
    threadRootId: string | undefined,
    text: string,
  ): void {
    const notice = buildErrorNotice(
      { originalMessageId: original, triggeringMessageId: triggering, threadRootId, text },
      this.env.scheduler.now(),
    );
    this.env.store.set(this.roomId, notice);
    const room = ephemeralKey(this.roomId);
    const keys =
      this.repliesEnabled() && threadRootId
        ? [ephemeralKey(this.roomId, threadRootId), ...(triggering === threadRootId ? [room] : [])]
        : [room];
    for (const key of keys) this.env.ephemeral.add(key, 'local', notice.id);
  }

  private removeErrorNotice(original: string, placement: string | undefined): void {
    const id = errorNoticeId(original);
    const { store, ephemeral } = this.env;
    store.remove(this.roomId, id);
    ephemeral.remove(ephemeralKey(this.roomId), 'local', id);
    if (placement) ephemeral.remove(ephemeralKey(this.roomId, placement), 'local', id);
  }

  private isUnsent(id: string): boolean {
    const record = this.env.store.get(this.roomId, id);
    return record?.isEphemeral === true && record.deliveryStatus !== undefined;
  }

  private markNotSent(id: string): void {
    const record = this.env.store.get(this.roomId, id);
    if (!record?.isEphemeral || record.role !== EMessageRole.User) return;
    this.env.store.update(this.roomId, id, { deliveryStatus: EDeliveryStatus.NotSent });
  }

  /** Answers already streaming when the view opens offer Stop too. */
  private seedActive(): void {
    const { store, ephemeral } = this.env;
    const key = ephemeralKey(this.roomId, this.threadRootId);
    for (const id of ephemeral.get(key).streaming) {
      const slot = store.get(this.roomId, id);
      const inProgress =
        slot?.category === EMessageCategory.Status || slot?.category === EMessageCategory.Response;
      if (slot?.triggeringMessageId && inProgress) this.progress.activate(slot.triggeringMessageId);
    }
  }

  /** Messages a view closed before they were accepted are waited for again. */
  private adoptUnsentMessages(): void {
    const { store, ephemeral } = this.env;
    for (const id of ephemeral.get(ephemeralKey(this.roomId, this.threadRootId)).local) {
      const record = store.get(this.roomId, id);
      if (record?.deliveryStatus === EDeliveryStatus.Sending) this.pending.track(id);
    }
  }

  // ---- loading, focus and reconnection ----

  private onHistoryChange(): void {
    if (this.firstLoadDone || this.reloading || !this.running) return;
    const snapshot = this.env.history.getSnapshot();
    if (!snapshot.isLoading) this.finishLoad();
  }

  private finishLoad(): void {
    this.firstLoadDone = true;
    this.replayQueue();
  }

  private reload(): void {
    const run = this.runId;
    this.reloading = true;
    this.env.history
      .refetchInitial({ quiet: true })
      .catch((error: unknown) =>
        this.env.log.warn(LOG_PREFIX, 'Failed to refetch initial message data:', error),
      )
      .finally(() => {
        if (!this.running || run !== this.runId) return;
        this.removeViewSlots();
        this.reloading = false;
        this.finishLoad();
      });
  }

  /** After a reload the stored answers are in the history: slots of this view have served. */
  private removeViewSlots(): void {
    const { store, ephemeral } = this.env;
    for (const id of ephemeral.get(ephemeralKey(this.roomId, this.threadRootId)).streaming) {
      const triggering = store.get(this.roomId, id)?.triggeringMessageId;
      if (triggering) this.removeSlot(triggering, this.threadRootId);
      else {
        store.remove(this.roomId, id);
        ephemeral.remove(ephemeralKey(this.roomId, this.threadRootId), 'streaming', id);
      }
    }
  }

  private onGatewayState(): void {
    if (!this.running) return;
    const connected = this.env.gateway.isConnected;
    if (connected && !this.wasConnected) {
      this.timesConnected++;
      if (this.timesConnected > 1) this.scheduleCatchUp();
    }
    if (!connected && this.wasConnected) this.pending.connectionLost();
    this.wasConnected = connected;
    this.changed();
  }

  private scheduleCatchUp(): void {
    if (this.ackWait !== undefined) this.env.scheduler.clearTimeout(this.ackWait);
    if (!this.focused) {
      this.ackWait = undefined;
      void this.catchUp();
      return;
    }
    this.ackWait = this.env.scheduler.setTimeout(() => {
      this.ackWait = undefined;
      void this.catchUp();
    }, SUBSCRIPTION_ACK_WAIT_MS);
  }

  private onSubscribed(): void {
    if (this.ackWait === undefined) return;
    this.env.scheduler.clearTimeout(this.ackWait);
    this.ackWait = undefined;
    void this.catchUp();
  }

  /**
   * What the view missed while disconnected: the latest messages are merged into the history,
   * then every slot and optimistic record of the room is dropped and the answers' progress
   * forgotten. The user's own messages that the service has not stored are kept.
   */
  private async catchUp(): Promise<void> {
    if (!this.running || !this.env.currentUser()) return;
    const run = this.runId;
    let fetched: MessageRecord[] | undefined;
    if (!this.targetMessageId) {
      try {
        fetched = (await this.env.history.fetchLatest()).records;
      } catch (error) {
        this.env.log.warn(LOG_PREFIX, 'Catching up after reconnecting failed:', error);
      }
    }
    if (!this.running || run !== this.runId) return;
    const arrived = new Set<string>();
    for (const record of fetched ?? []) {
      if (record.role === EMessageRole.User && record.originalMessageId) {
        arrived.add(record.originalMessageId);
      }
    }
    const { store, ephemeral } = this.env;
    ephemeral.clearRoom(this.roomId, store, (id) => {
      const record = store.get(this.roomId, id);
      return record?.role === EMessageRole.User && record.isEphemeral === true && !arrived.has(id);
    });
    for (const id of arrived) this.pending.accept(id);
    this.progress.reset();
    this.seedActive();
  }

  private changed(): void {
    this.state = undefined;
    for (const listener of [...this.listeners]) listener();
  }
}
