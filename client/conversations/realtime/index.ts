export {
  ChatStreamSubscription,
  HANDLER_HANDOVER_MS,
  type ChatEventListener,
  type ChatStreamGateway,
} from './ChatStreamSubscription';
export {
  EChatCommand,
  EWebSocketIncomingEvent,
  type ChatErrorEvent,
  type ChatEvent,
  type SendMessageArgs,
} from './chatEvents';
export { ERealtimeConnectionStatus } from './connectionStatus';
export { createOutboundEnvelope, decodeInboundMessage, encodeOutboundEnvelope } from './envelope';
export {
  DEFAULT_REALTIME_GATEWAY_SETTINGS,
  MAX_QUEUED_COMMANDS,
  type RealtimeGatewaySettings,
} from './gatewaySettings';
export {
  EErrorCode,
  EInboundMessageType,
  EOutboundMessageType,
  PROTOCOL_VERSION,
  type RealtimeEventHandler,
  type RealtimeLastError,
} from './protocol';
export { RealtimeGateway, type RealtimeGatewayOptions } from './RealtimeGateway';
export {
  RealtimeProvider,
  useRealtimeConnectionStatus,
  useRealtimeGateway,
} from './RealtimeProvider';
export { getRealtimeTicket, getWebSocketUrl } from './realtimeTicket';
export { calculateReconnectDelay } from './reconnectDelay';
export { channelChatStreamKey, shareContentStreamKey } from './streamKeys';
export { clearWebSocketHandlers, type WebSocketLike } from './webSocketLike';
export { useChatStreamSubscription } from './useChatStreamSubscription';
