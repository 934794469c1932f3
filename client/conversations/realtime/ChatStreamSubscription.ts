import {
  EChatCommand,
  EWebSocketIncomingEvent,
  isKnownChatEvent,
  type ChatErrorEvent,
  type ChatEvent,
  type SendMessageArgs,
} from './chatEvents';
import { globalScheduler, type GatewayScheduler, type TimerHandle } from './gatewayEnvironment';
import type { RealtimeEventHandler } from './protocol';
import { channelChatStreamKey } from './streamKeys';

/** What a chat binding needs of the gateway. */
export interface ChatStreamGateway {
  subscribe(streamKey: string): void;
  unsubscribe(streamKey: string): void;
  sendCommand(name: string, streamKey: string, args?: Record<string, unknown>): void;
  addEventHandler(handler: RealtimeEventHandler): void;
  removeEventHandler(handler: RealtimeEventHandler): void;
}

export type ChatEventListener = (event: ChatEvent | ChatErrorEvent) => void;

/** How long a torn-down binding's handler keeps delivering its room's events. */
export const HANDLER_HANDOVER_MS = 1000;

// Events ignored on purpose: they carry nothing a room shows.
const IGNORED_EVENTS: ReadonlySet<string> = new Set([
  EWebSocketIncomingEvent.ToolUse,
  EWebSocketIncomingEvent.ToolResult,
  EWebSocketIncomingEvent.Pong,
  EWebSocketIncomingEvent.Connected,
  EWebSocketIncomingEvent.Updates,
]);

interface RetiringHandler {
  handler: RealtimeEventHandler;
  timer: TimerHandle;
  scheduler: GatewayScheduler;
}

// Per gateway and stream key: the handler of a binding torn down less than a second ago.
const retiring = new WeakMap<ChatStreamGateway, Map<string, RetiringHandler>>();

function retiringOf(gateway: ChatStreamGateway): Map<string, RetiringHandler> {
  let map = retiring.get(gateway);
  if (!map) {
    map = new Map();
    retiring.set(gateway, map);
  }
  return map;
}

/**
 * Turns one room's chat stream into typed chat events and sends the room's chat commands. It holds
 * a subscription while its view is focused. When it is torn down, its handler stays registered
 * and keeps delivering the room's events for one more second, so events that arrive while the
 * view is being re-created still reach the room; a binding created for the same room in that
 * time replaces it at once, so nothing is delivered twice.
 */
export class ChatStreamSubscription {
  readonly streamKey: string | null;
  private readonly handler: RealtimeEventHandler;
  private focused = false;
  private disposed = false;

  constructor(
    private readonly gateway: ChatStreamGateway,
    private readonly roomId: string | null,
    private readonly listener: ChatEventListener,
    private readonly options: { scheduler?: GatewayScheduler; log?: Pick<Console, 'warn'> } = {},
  ) {
    this.streamKey = roomId ? channelChatStreamKey(roomId) : null;
    this.handler = (streamKey, data) => {
      if (streamKey === this.streamKey) this.deliver(data);
    };
    gateway.addEventHandler(this.handler);
    this.takeOverRetiring();
  }

  /** Subscribes while the owning view is focused; losing focus starts the gateway's grace. */
  setFocused(focused: boolean): void {
    if (this.disposed || !this.streamKey || focused === this.focused) return;
    this.focused = focused;
    if (focused) this.gateway.subscribe(this.streamKey);
    else this.gateway.unsubscribe(this.streamKey);
  }

  dispose(): void {
    if (this.disposed) return;
    this.setFocused(false);
    this.disposed = true;
    const key = this.streamKey;
    if (!key) {
      this.gateway.removeEventHandler(this.handler);
      return;
    }
    const scheduler = this.options.scheduler ?? globalScheduler;
    const map = retiringOf(this.gateway);
    const previous = map.get(key);
    if (previous) this.release(previous);
    const entry: RetiringHandler = {
      handler: this.handler,
      scheduler,
      timer: scheduler.setTimeout(() => {
        if (map.get(key) === entry) map.delete(key);
        this.gateway.removeEventHandler(this.handler);
      }, HANDLER_HANDOVER_MS),
    };
    map.set(key, entry);
  }

  sendMessage(args: SendMessageArgs): void {
    this.command(EChatCommand.SendMessage, { ...args });
  }

  cancelMessage(triggeringMessageId: string): void {
    this.command(EChatCommand.CancelMessage, { triggeringMessageId });
  }

  regenerateMessage(triggeringMessageId: string, timezone: string): void {
    this.command(EChatCommand.RegenerateMessage, { triggeringMessageId, timezone });
  }

  answerQuestion(triggeringMessageId: string, answer: string): void {
    this.command(EChatCommand.AnswerQuestion, { triggeringMessageId, answer });
  }

  startTyping(threadRootId: string | null = null): void {
    this.command(EChatCommand.TypingStarted, { channelId: this.roomId, threadRootId });
  }

  stopTyping(threadRootId: string | null = null): void {
    this.command(EChatCommand.TypingStopped, { channelId: this.roomId, threadRootId });
  }

  private command(name: EChatCommand, args: Record<string, unknown>): void {
    if (!this.streamKey || this.disposed) return;
    this.gateway.sendCommand(name, this.streamKey, args);
  }

  private takeOverRetiring(): void {
    if (!this.streamKey) return;
    const map = retiring.get(this.gateway);
    const previous = map?.get(this.streamKey);
    if (!map || !previous) return;
    map.delete(this.streamKey);
    this.release(previous);
  }

  private release(entry: RetiringHandler): void {
    entry.scheduler.clearTimeout(entry.timer);
    this.gateway.removeEventHandler(entry.handler);
  }

  private deliver(data: Record<string, unknown>): void {
    if (data.type === 'error' && typeof data.code === 'string') {
      const error: ChatErrorEvent = {
        event: EWebSocketIncomingEvent.Error,
        error: typeof data.message === 'string' ? data.message : '',
        code: data.code,
        redirect: data.redirect,
        originalMessageId: data.originalMessageId,
        triggeringMessageId: data.triggeringMessageId ?? data.userMessageId ?? data.threadRootId,
      };
      this.listener(error);
      return;
    }
    if (data.status === 'subscribed' || data.status === 'unsubscribed') return;
    if (isKnownChatEvent(data.event)) {
      if (!IGNORED_EVENTS.has(data.event)) this.listener(data as ChatEvent);
      return;
    }
    (this.options.log ?? console).warn('Unknown event format received:', data);
  }
}
