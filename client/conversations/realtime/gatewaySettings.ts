export interface RealtimeGatewaySettings {
  /** Base of the reconnect back-off. */
  reconnectDelay: number;
  /** Cap of the back-off before jitter. */
  maxReconnectDelay: number;
  /** Idle time after which a window that becomes visible rebuilds its socket. */
  staleThreshold: number;
  heartbeatInterval: number;
  /** Time a heartbeat ping waits for its pong. */
  heartbeatTimeout: number;
  /** Time a health-check ping waits for its pong. */
  quickHealthCheckTimeout: number;
}

export const DEFAULT_REALTIME_GATEWAY_SETTINGS: Readonly<RealtimeGatewaySettings> = {
  reconnectDelay: 1000,
  maxReconnectDelay: 60_000,
  staleThreshold: 60_000,
  heartbeatInterval: 30_000,
  heartbeatTimeout: 10_000,
  quickHealthCheckTimeout: 3000,
};

/** A command on a socket silent for this long waits for a health check before it goes out. */
export const COMMAND_IDLE_LIMIT_MS = 30_000;
/** How long the last local subscriber's stream stays subscribed after it left. */
export const DEFERRED_UNSUBSCRIBE_MS = 10_000;
export const MAX_QUEUED_COMMANDS = 100;
