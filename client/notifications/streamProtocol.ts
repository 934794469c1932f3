/** The stream's protocol version; "connected" tells which one the service speaks. */
export const SSE_PROTOCOL_VERSION = 1;

export enum ESSEEventType {
  CONNECTED = 'system:connected',
  HEARTBEAT = 'system:heartbeat',
  ERROR = 'system:error',
  NOTIFICATION_NEW = 'notification:new',
  CHANNEL_LAYOUT_CHANGED = 'channel:layout_changed',
  CHANNEL_LAST_MESSAGE_UPDATED = 'channel:last_message_updated',
  CHANNEL_LIVE_CHANGED = 'channel:live_changed',
  CHANNEL_DMS_CHANGED = 'channel:dms_changed',
}

/** The names events travel under on the stream; the client listens under these. */
export enum ESSELegacyEventType {
  CONNECTED = 'connected',
  HEARTBEAT = 'heartbeat',
  ERROR = 'error',
  NEW_NOTIFICATION = 'new_notification',
  CHANNEL_LAYOUT_CHANGED = 'channel_layout_changed',
  CHANNEL_LAST_MESSAGE_UPDATED = 'channel_last_message_updated',
  LIVE_CHANNELS_CHANGED = 'live_channels_changed',
  DMS_CHANGED = 'dms_changed',
  RECONNECTED = 'reconnected',
}

export const SSE_EVENT_TYPE_TO_LEGACY: Readonly<Record<ESSEEventType, ESSELegacyEventType>> = {
  [ESSEEventType.CONNECTED]: ESSELegacyEventType.CONNECTED,
  [ESSEEventType.HEARTBEAT]: ESSELegacyEventType.HEARTBEAT,
  [ESSEEventType.ERROR]: ESSELegacyEventType.ERROR,
  [ESSEEventType.NOTIFICATION_NEW]: ESSELegacyEventType.NEW_NOTIFICATION,
  [ESSEEventType.CHANNEL_LAYOUT_CHANGED]: ESSELegacyEventType.CHANNEL_LAYOUT_CHANGED,
  [ESSEEventType.CHANNEL_LAST_MESSAGE_UPDATED]: ESSELegacyEventType.CHANNEL_LAST_MESSAGE_UPDATED,
  [ESSEEventType.CHANNEL_LIVE_CHANGED]: ESSELegacyEventType.LIVE_CHANNELS_CHANGED,
  [ESSEEventType.CHANNEL_DMS_CHANGED]: ESSELegacyEventType.DMS_CHANGED,
};

export enum ESSEErrorCode {
  AUTHENTICATION_REQUIRED = 'authentication_required',
  UNAUTHORIZED = 'unauthorized',
  FORBIDDEN = 'forbidden',
  INVALID_REQUEST = 'invalid_request',
  BAD_REQUEST = 'bad_request',
  NOT_FOUND = 'not_found',
  INTERNAL_ERROR = 'internal_error',
  RATE_LIMITED = 'rate_limited',
  CONNECTION_CLOSED = 'connection_closed',
  UNSUPPORTED_VERSION = 'unsupported_version',
}

export interface SSEEnvelope {
  v: number;
  type: 'event';
  event_type: string;
  payload: Record<string, unknown>;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

export function isSSEEnvelope(value: unknown): value is SSEEnvelope {
  return (
    isRecord(value) &&
    typeof value.v === 'number' &&
    value.type === 'event' &&
    typeof value.event_type === 'string' &&
    isRecord(value.payload)
  );
}

/** Event data as JSON; throws on text that is not JSON (the caller logs and ignores it). */
export function parseEventData(data: string): unknown {
  return JSON.parse(data) as unknown;
}

/**
 * One field of an event: from the envelope's payload when it has it, else from the top level,
 * under the snake_case name or its camelCase twin.
 */
export function eventField(data: unknown, snake: string, camel?: string): unknown {
  if (isSSEEnvelope(data) && snake in data.payload) return data.payload[snake];
  if (isSSEEnvelope(data) && camel && camel in data.payload) return data.payload[camel];
  if (!isRecord(data)) return undefined;
  if (snake in data) return data[snake];
  return camel ? data[camel] : undefined;
}

export function eventText(data: unknown, snake: string, camel?: string): string | undefined {
  const value = eventField(data, snake, camel);
  return typeof value === 'string' && value !== '' ? value : undefined;
}
