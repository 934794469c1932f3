/** The part of the browser's WebSocket the gateway uses, so tests can hand it a fake. */
export interface WebSocketLike {
  readonly readyState: number;
  send(data: string): void;
  close(code?: number, reason?: string): void;
  onopen: ((event: Event) => void) | null;
  onmessage: ((event: MessageEvent) => void) | null;
  onclose: ((event: CloseEvent) => void) | null;
  onerror: ((event: Event) => void) | null;
}

export type WebSocketFactory = (url: string) => WebSocketLike;

// The standard ready states; read from here because the WebSocket global may be absent in tests.
export const SocketState = { Connecting: 0, Open: 1, Closing: 2, Closed: 3 } as const;

/** Detaches every callback of a socket being abandoned, so it can no longer act on its owner. */
export function clearWebSocketHandlers(socket: WebSocketLike | null | undefined): void {
  if (!socket) return;
  try {
    socket.onopen = null;
    socket.onmessage = null;
    socket.onclose = null;
    socket.onerror = null;
  } catch {
    // A socket that refuses is being dropped anyway.
  }
}
