import { apiRequest, resolveWebSocketUrl, versionedPath } from '../../core/api';

const GATEWAY_PATH = '/ws/gateway/';

/** A one-time ticket for one gateway socket; every connection attempt fetches a new one. */
export function getRealtimeTicket(workspaceId: string): Promise<{ ticket: string }> {
  return apiRequest<{ ticket: string }>(
    versionedPath(`/api/workspaces/${encodeURIComponent(workspaceId)}/realtime/ticket`),
    { method: 'GET' },
  );
}

export function getWebSocketUrl(ticket: string): string {
  const base = resolveWebSocketUrl(GATEWAY_PATH) ?? GATEWAY_PATH;
  return `${base}?ticket=${encodeURIComponent(ticket)}`;
}
