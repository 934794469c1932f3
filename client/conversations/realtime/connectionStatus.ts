export const ERealtimeConnectionStatus = {
  Disconnected: 'disconnected',
  FetchingTicket: 'fetching_ticket',
  Connecting: 'connecting',
  Connected: 'connected',
  Reconnecting: 'reconnecting',
  Error: 'error',
} as const;
export type ERealtimeConnectionStatus =
  (typeof ERealtimeConnectionStatus)[keyof typeof ERealtimeConnectionStatus];
