/** The chat stream of one room. */
export function channelChatStreamKey(roomId: string): string {
  return `channel:${roomId}::chat`;
}

/** The content-editing stream of one share. */
export function shareContentStreamKey(shareId: string): string {
  return `share:${shareId}::content`;
}
