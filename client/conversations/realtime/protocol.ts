/** Wire vocabulary of the realtime gateway: every frame is one JSON `{v, type, payload}` object. */

export const PROTOCOL_VERSION = 1;

export const EOutboundMessageType = {
  Subscribe: 'subscribe',
  Unsubscribe: 'unsubscribe',
  Command: 'command',
  Ping: 'ping',
} as const;
export type EOutboundMessageType = (typeof EOutboundMessageType)[keyof typeof EOutboundMessageType];

export const EInboundMessageType = {
  Event: 'event',
  Error: 'error',
  Pong: 'pong',
} as const;
export type EInboundMessageType = (typeof EInboundMessageType)[keyof typeof EInboundMessageType];

export const EErrorCode = {
  BadRequest: 'bad_request',
  UnsupportedVersion: 'unsupported_version',
  InvalidMessage: 'invalid_message',
  Unauthorized: 'unauthorized',
  Forbidden: 'forbidden',
  NotFound: 'not_found',
  InternalServerError: 'internal_server_error',
  UnknownStreamType: 'unknown_stream_type',
  UnknownStream: 'unknown_stream',
  InvalidCommand: 'invalid_command',
} as const;
export type EErrorCode = (typeof EErrorCode)[keyof typeof EErrorCode];

export interface OutboundEnvelope {
  v: number;
  type: EOutboundMessageType;
  payload: Record<string, unknown>;
}

/** A decoded inbound frame; `type` is kept as text because unknown types are legal and ignored. */
export interface InboundEnvelope {
  v: unknown;
  type: string;
  payload: Record<string, unknown>;
}

/** Stream key given to handlers for a server error that names no stream. */
export const ERROR_STREAM_KEY = '__error__';

export type RealtimeEventHandler = (streamKey: string, data: Record<string, unknown>) => void;

export interface RealtimeLastError {
  code: string;
  message: string;
  details: Record<string, unknown>;
  /** Milliseconds since the epoch, taken on receipt. */
  timestamp: number;
}
