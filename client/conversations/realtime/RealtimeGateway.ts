import { CommandQueue, type QueuedCommand } from './commandQueue';
import { ERealtimeConnectionStatus } from './connectionStatus';
import { createOutboundEnvelope, decodeInboundMessage, encodeOutboundEnvelope } from './envelope';
import {
  browserGatewayEnvironment,
  type GatewayEnvironment,
  type TimerHandle,
} from './gatewayEnvironment';
import {
  COMMAND_IDLE_LIMIT_MS,
  DEFAULT_REALTIME_GATEWAY_SETTINGS,
  DEFERRED_UNSUBSCRIBE_MS,
  MAX_QUEUED_COMMANDS,
  type RealtimeGatewaySettings,
} from './gatewaySettings';
import { LOG_PREFIX } from './logPrefix';
import {
  EErrorCode,
  EInboundMessageType,
  EOutboundMessageType,
  ERROR_STREAM_KEY,
  type InboundEnvelope,
  type OutboundEnvelope,
  type RealtimeEventHandler,
  type RealtimeLastError,
} from './protocol';
import { calculateReconnectDelay } from './reconnectDelay';
import { clearWebSocketHandlers, SocketState, type WebSocketLike } from './webSocketLike';

const NOT_A_MEMBER = 'Not a member of this workspace';
const CLOSE_NORMAL = 1000;
const CLOSE_REASON = 'Workspace changed';

export interface RealtimeGatewayOptions {
  workspaceId?: string | null;
  settings?: Partial<RealtimeGatewaySettings>;
  environment?: Partial<GatewayEnvironment>;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === 'string' ? error : '';
}

function isSubscriptionRefusal(code: string, message: string): boolean {
  return (
    code === EErrorCode.Forbidden &&
    (message.includes('subscribe') || message.includes('no access to this channel'))
  );
}

/**
 * The one realtime socket of a signed-in window for the active workspace. Streams are
 * multiplexed over it by key; subscriptions are counted per key, commands wait in a bounded
 * queue while the socket is down, and a heartbeat finds dead connections. Every connection
 * attempt has a generation number: callbacks of an older attempt never act.
 */
export class RealtimeGateway {
  private readonly settings: RealtimeGatewaySettings;
  private readonly env: GatewayEnvironment;

  private workspaceId: string | null;
  private socket: WebSocketLike | null = null;
  private generation = 0;
  private reconnectAttempts = 0;
  private reconnectTimer: TimerHandle | undefined;
  private clientClosed = false;

  private status: ERealtimeConnectionStatus = ERealtimeConnectionStatus.Disconnected;
  private error: RealtimeLastError | null = null;
  private readonly stateListeners = new Set<() => void>();

  private readonly handlers = new Set<RealtimeEventHandler>();
  private readonly subscriberCounts = new Map<string, number>();
  private readonly subscribedKeys = new Set<string>();
  private readonly waitingKeys = new Set<string>();
  private readonly unsubscribeTimers = new Map<string, TimerHandle>();
  private readonly queue: CommandQueue;

  private lastActivity = 0;
  private heartbeatTimer: TimerHandle | undefined;
  private pongTimer: TimerHandle | undefined;
  private awaitingPong = false;

  private detachSources: (() => void) | undefined;

  constructor(options: RealtimeGatewayOptions = {}) {
    this.settings = { ...DEFAULT_REALTIME_GATEWAY_SETTINGS, ...options.settings };
    this.env = { ...browserGatewayEnvironment(), ...options.environment };
    this.workspaceId = options.workspaceId ?? null;
    this.queue = new CommandQueue(MAX_QUEUED_COMMANDS, (evicted) =>
      this.env.log.warn(`${LOG_PREFIX} Command queue full, dropping oldest command:`, evicted.name),
    );
  }

  // ---- state offered to screens ----

  get connectionStatus(): ERealtimeConnectionStatus {
    return this.status;
  }

  get isConnected(): boolean {
    return this.status === ERealtimeConnectionStatus.Connected;
  }

  get lastError(): RealtimeLastError | null {
    return this.error;
  }

  get currentWorkspaceId(): string | null {
    return this.workspaceId;
  }

  /** Called after every change of status or last error. */
  subscribeState(listener: () => void): () => void {
    this.stateListeners.add(listener);
    return () => this.stateListeners.delete(listener);
  }

  addEventHandler(handler: RealtimeEventHandler): void {
    this.handlers.add(handler);
  }

  removeEventHandler(handler: RealtimeEventHandler): void {
    this.handlers.delete(handler);
  }

  // ---- life cycle ----

  /** Follows visibility and network return; call once, undone by `destroy`. */
  start(): void {
    if (this.detachSources) return;
    const offVisibility = this.env.visibility.subscribe(() => {
      if (this.env.visibility.isVisible()) this.handleVisible();
    });
    const offNetwork = this.env.network.subscribe(() => this.handleOnline());
    this.detachSources = () => {
      offVisibility();
      offNetwork();
    };
    this.connect();
  }

  /** Disconnects for good: the signed-in area is going away. */
  destroy(): void {
    this.detachSources?.();
    this.detachSources = undefined;
    this.disconnect();
  }

  setWorkspaceId(workspaceId: string | null): void {
    const previous = this.workspaceId;
    if (previous === workspaceId) return;
    this.workspaceId = workspaceId;
    if (previous !== null && workspaceId !== null) {
      this.env.log.info(
        `${LOG_PREFIX} Workspace ID changed, disconnecting:`,
        previous,
        workspaceId,
      );
    }
    if (previous !== null) this.disconnect();
    if (workspaceId !== null) this.connect();
  }

  connect(): void {
    if (!this.workspaceId) return;
    const state = this.socket?.readyState;
    if (state === SocketState.Connecting || state === SocketState.Open) return;

    const generation = ++this.generation;
    this.clientClosed = false;
    this.cancelReconnect();
    this.stopHeartbeat();
    this.error = null;
    this.setStatus(ERealtimeConnectionStatus.FetchingTicket);
    void this.openSocket(generation, this.workspaceId);
  }

  disconnect(): void {
    // An attempt still fetching its ticket must not open a socket after this.
    this.generation++;
    this.clientClosed = true;
    this.cancelReconnect();
    this.stopHeartbeat();
    for (const timer of this.unsubscribeTimers.values()) this.env.scheduler.clearTimeout(timer);
    this.unsubscribeTimers.clear();
    this.subscriberCounts.clear();
    this.subscribedKeys.clear();
    this.dropSocket(true);
    this.setStatus(ERealtimeConnectionStatus.Disconnected);
  }

  // ---- subscriptions ----

  subscribe(streamKey: string): void {
    const pending = this.unsubscribeTimers.get(streamKey);
    if (pending !== undefined) {
      this.env.scheduler.clearTimeout(pending);
      this.unsubscribeTimers.delete(streamKey);
      return;
    }
    const count = this.subscriberCounts.get(streamKey) ?? 0;
    this.subscriberCounts.set(streamKey, count + 1);
    if (count > 0) return;
    if (this.isSocketOpen()) {
      // Already on this socket (re-subscribed from the waiting set on open): once is enough.
      if (this.subscribedKeys.has(streamKey)) return;
      this.subscribedKeys.add(streamKey);
      this.send(createOutboundEnvelope(EOutboundMessageType.Subscribe, { streamKey }));
    } else {
      this.waitingKeys.add(streamKey);
    }
  }

  unsubscribe(streamKey: string): void {
    const count = this.subscriberCounts.get(streamKey) ?? 0;
    if (count <= 0) {
      this.waitingKeys.delete(streamKey);
      return;
    }
    if (count > 1) {
      this.subscriberCounts.set(streamKey, count - 1);
      return;
    }
    const pending = this.unsubscribeTimers.get(streamKey);
    if (pending !== undefined) this.env.scheduler.clearTimeout(pending);
    const timer = this.env.scheduler.setTimeout(() => {
      this.unsubscribeTimers.delete(streamKey);
      if (this.subscriberCounts.get(streamKey) !== 1) return;
      this.subscriberCounts.delete(streamKey);
      this.subscribedKeys.delete(streamKey);
      this.waitingKeys.delete(streamKey);
      if (this.isSocketOpen()) {
        this.send(createOutboundEnvelope(EOutboundMessageType.Unsubscribe, { streamKey }));
      }
    }, DEFERRED_UNSUBSCRIBE_MS);
    this.unsubscribeTimers.set(streamKey, timer);
  }

  // ---- commands ----

  sendCommand(name: string, streamKey: string, args: Record<string, unknown> = {}): void {
    const command: QueuedCommand = { name, streamKey, args };
    if (!this.isSocketOpen()) {
      this.queue.push(command);
      return;
    }
    const idle = this.env.scheduler.now() - this.lastActivity >= COMMAND_IDLE_LIMIT_MS;
    // Commands already waiting for a health check go first, or the order would break.
    if (!idle && this.queue.size === 0) {
      this.send(this.commandEnvelope(command));
      return;
    }
    this.queue.push(command);
    if (idle && !this.awaitingPong) this.ping(this.settings.quickHealthCheckTimeout);
  }

  /** Number of commands waiting for an open socket. */
  get queuedCommandCount(): number {
    return this.queue.size;
  }

  // ---- health ----

  ping(timeout: number = this.settings.heartbeatTimeout): void {
    if (!this.isSocketOpen() || this.awaitingPong) return;
    this.awaitingPong = true;
    this.send(createOutboundEnvelope(EOutboundMessageType.Ping, {}));
    this.clearPongTimer();
    this.pongTimer = this.env.scheduler.setTimeout(() => this.onPongTimeout(), timeout);
  }

  /** The window became visible: make sure the socket is alive, rebuilding a stale one at once. */
  handleVisible(): void {
    const socket = this.socket;
    if (socket && socket.readyState !== SocketState.Closed) {
      if (socket.readyState !== SocketState.Open) return;
      const idleFor = this.env.scheduler.now() - this.lastActivity;
      if (idleFor > this.settings.staleThreshold) {
        if (this.clientClosed) return;
        this.stopHeartbeat();
        this.dropSocket(false);
        this.reconnectAttempts = 0;
        this.connect();
      } else {
        this.ping(this.settings.quickHealthCheckTimeout);
      }
      return;
    }
    if (this.clientClosed) return;
    this.reconnectAttempts = 0;
    this.connect();
  }

  handleOnline(): void {
    if (this.isSocketOpen()) {
      this.ping(this.settings.quickHealthCheckTimeout);
      return;
    }
    if (this.clientClosed) return;
    this.reconnectAttempts = 0;
    this.connect();
  }

  // ---- connection internals ----

  private async openSocket(generation: number, workspaceId: string): Promise<void> {
    try {
      const { ticket } = await this.env.fetchTicket(workspaceId);
      if (generation !== this.generation) return;
      this.setStatus(ERealtimeConnectionStatus.Connecting);
      const socket = this.env.createSocket(this.env.socketUrl(ticket));
      this.socket = socket;
      this.attach(socket, generation);
    } catch (error) {
      if (generation !== this.generation) return;
      if (errorText(error).includes(NOT_A_MEMBER)) {
        this.setStatus(ERealtimeConnectionStatus.Disconnected);
        return;
      }
      this.env.log.error(`${LOG_PREFIX} Connection error:`, error);
      this.setStatus(ERealtimeConnectionStatus.Error);
      this.scheduleReconnect();
    }
  }

  private attach(socket: WebSocketLike, generation: number): void {
    const isCurrent = () => generation === this.generation && this.socket === socket;
    socket.onopen = () => {
      if (!isCurrent()) {
        clearWebSocketHandlers(socket);
        socket.close();
        return;
      }
      this.setStatus(ERealtimeConnectionStatus.Connected);
      this.reconnectAttempts = 0;
      this.lastActivity = this.env.scheduler.now();
      this.resubscribe();
      this.flushQueue();
      this.startHeartbeat();
    };
    socket.onmessage = (event) => {
      if (!isCurrent() || typeof event.data !== 'string') return;
      const envelope = decodeInboundMessage(event.data, this.env.log);
      if (envelope) this.dispatch(envelope);
    };
    socket.onclose = () => {
      if (!isCurrent()) return;
      this.stopHeartbeat();
      if (this.clientClosed) this.setStatus(ERealtimeConnectionStatus.Disconnected);
      else this.scheduleReconnect();
    };
    socket.onerror = (event) => {
      if (!isCurrent()) return;
      this.env.log.error(`${LOG_PREFIX} WebSocket error:`, event);
    };
  }

  private scheduleReconnect(): void {
    if (this.clientClosed) return;
    this.cancelReconnect();
    const attempt = this.reconnectAttempts;
    const delay = calculateReconnectDelay(
      attempt,
      this.settings.reconnectDelay,
      this.settings.maxReconnectDelay,
      this.env.random,
    );
    this.reconnectAttempts++;
    this.setStatus(ERealtimeConnectionStatus.Reconnecting);
    this.env.onReconnectScheduled?.(delay, attempt);
    this.reconnectTimer = this.env.scheduler.setTimeout(() => {
      this.reconnectTimer = undefined;
      this.connect();
    }, delay);
  }

  private cancelReconnect(): void {
    if (this.reconnectTimer === undefined) return;
    this.env.scheduler.clearTimeout(this.reconnectTimer);
    this.reconnectTimer = undefined;
  }

  /** Abandons the current socket; `normal` closes it the way a client-side disconnect does. */
  private dropSocket(normal: boolean): void {
    const socket = this.socket;
    if (!socket) return;
    this.socket = null;
    clearWebSocketHandlers(socket);
    try {
      if (normal) socket.close(CLOSE_NORMAL, CLOSE_REASON);
      else socket.close();
    } catch {
      // Closing an already failed socket may throw; it is gone either way.
    }
  }

  private isSocketOpen(): boolean {
    return this.socket?.readyState === SocketState.Open;
  }

  private send(envelope: OutboundEnvelope): boolean {
    const socket = this.socket;
    if (!socket || socket.readyState !== SocketState.Open) return false;
    socket.send(encodeOutboundEnvelope(envelope));
    this.lastActivity = this.env.scheduler.now();
    return true;
  }

  private commandEnvelope(command: QueuedCommand): OutboundEnvelope {
    return createOutboundEnvelope(EOutboundMessageType.Command, {
      name: command.name,
      streamKey: command.streamKey,
      args: command.args,
    });
  }

  private resubscribe(): void {
    const keys = new Set([...this.waitingKeys, ...this.subscribedKeys]);
    this.waitingKeys.clear();
    for (const streamKey of keys) {
      this.subscribedKeys.add(streamKey);
      this.send(createOutboundEnvelope(EOutboundMessageType.Subscribe, { streamKey }));
    }
  }

  private flushQueue(): void {
    while (this.queue.size > 0 && this.isSocketOpen()) {
      const command = this.queue.shift();
      if (command) this.send(this.commandEnvelope(command));
    }
  }

  // ---- heartbeat ----

  private startHeartbeat(): void {
    this.stopHeartbeat();
    this.heartbeatTimer = this.env.scheduler.setInterval(
      () => this.ping(this.settings.heartbeatTimeout),
      this.settings.heartbeatInterval,
    );
  }

  private stopHeartbeat(): void {
    if (this.heartbeatTimer !== undefined) {
      this.env.scheduler.clearInterval(this.heartbeatTimer);
      this.heartbeatTimer = undefined;
    }
    this.clearPongTimer();
    this.awaitingPong = false;
  }

  private clearPongTimer(): void {
    if (this.pongTimer === undefined) return;
    this.env.scheduler.clearTimeout(this.pongTimer);
    this.pongTimer = undefined;
  }

  private onPongTimeout(): void {
    this.pongTimer = undefined;
    if (!this.awaitingPong) return;
    this.env.log.warn(`${LOG_PREFIX} No pong received within timeout, connection is dead`);
    this.awaitingPong = false;
    if (this.clientClosed) return;
    this.stopHeartbeat();
    this.dropSocket(false);
    this.reconnectAttempts = 0;
    this.scheduleReconnect();
  }

  // ---- inbound ----

  private dispatch(envelope: InboundEnvelope): void {
    this.lastActivity = this.env.scheduler.now();
    switch (envelope.type) {
      case EInboundMessageType.Event:
        this.dispatchEvent(envelope.payload);
        break;
      case EInboundMessageType.Error:
        this.dispatchServerError(envelope.payload);
        break;
      case EInboundMessageType.Pong:
        this.onPong();
        break;
      default:
        break;
    }
  }

  private dispatchEvent(payload: Record<string, unknown>): void {
    const streamKey = payload.streamKey;
    if (typeof streamKey !== 'string' || !isRecord(payload.data)) return;
    this.lastActivity = this.env.scheduler.now();
    const data = payload.data;
    for (const handler of [...this.handlers]) {
      try {
        handler(streamKey, data);
      } catch (error) {
        this.env.log.error(`${LOG_PREFIX} Error in event handler:`, error);
      }
    }
  }

  private dispatchServerError(payload: Record<string, unknown>): void {
    const code = typeof payload.code === 'string' ? payload.code : '';
    const message = typeof payload.message === 'string' ? payload.message : '';
    const details = isRecord(payload.details) ? payload.details : {};
    const named = details.streamKey ?? details.stream_key;
    const streamKey = typeof named === 'string' ? named : undefined;
    if (isSubscriptionRefusal(code, message)) {
      if (streamKey !== undefined) {
        this.subscribedKeys.delete(streamKey);
        this.waitingKeys.delete(streamKey);
      }
    } else {
      this.env.log.error(`${LOG_PREFIX} Error from server:`, code, message, details);
    }
    this.error = { code, message, details, timestamp: this.env.scheduler.now() };
    this.notifyState();
    const data = { ...details, type: 'error', code, message };
    for (const handler of [...this.handlers]) {
      try {
        handler(streamKey ?? ERROR_STREAM_KEY, data);
      } catch (error) {
        this.env.log.error(`${LOG_PREFIX} Error in error handler:`, error);
      }
    }
  }

  private onPong(): void {
    this.awaitingPong = false;
    this.clearPongTimer();
    this.lastActivity = this.env.scheduler.now();
    this.flushQueue();
  }

  // ---- state notification ----

  private setStatus(status: ERealtimeConnectionStatus): void {
    if (this.status === status) return;
    this.status = status;
    this.notifyState();
  }

  private notifyState(): void {
    for (const listener of [...this.stateListeners]) listener();
  }
}
