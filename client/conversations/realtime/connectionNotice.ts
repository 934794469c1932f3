import { ERealtimeConnectionStatus } from './connectionStatus';

export type ConnectionNotice = 'offline' | 'reconnecting' | 'unavailable' | null;

/**
 * What the corner indicator says, if anything. The first connection of a window and an idle
 * gateway (no workspace yet) say nothing; only a lost or refused connection is worth a word.
 */
export function connectionNotice(input: {
  status: ERealtimeConnectionStatus;
  online: boolean;
  hasWorkspace: boolean;
  hasConnected: boolean;
}): ConnectionNotice {
  const { status, online, hasWorkspace, hasConnected } = input;
  if (status === ERealtimeConnectionStatus.Connected || !hasWorkspace) return null;
  if (!online) return 'offline';
  if (status === ERealtimeConnectionStatus.Disconnected) return 'unavailable';
  const firstAttempt =
    status === ERealtimeConnectionStatus.FetchingTicket ||
    status === ERealtimeConnectionStatus.Connecting;
  if (firstAttempt && !hasConnected) return null;
  return 'reconnecting';
}
