import { useQueryClient } from '@tanstack/react-query';
import { useMemo } from 'react';
import type { ConversationServices } from '../../conversations/chat/conversationServices';
import { roomMessageStore } from '../../conversations/messages/RoomMessageStore';
import { activeWorkspaceIdSource } from '../../workspace/activeWorkspaceIdSource';
import type { Room } from '../roomRecords';
import { RoomQueryKeys } from '../roomQueryKeys';
import { updateLastReadThreadReply } from '../roomsApi';
import { updateRoomTimestampInCache } from '../roomTimestamps';
import { useRoomWrites } from '../useRoomWrites';
import { changeThreadMembership } from './threadMembership';

const NOTIFICATIONS_KEY = ['notifications'] as const;

/**
 * The rooms area's side of a conversation view: read markers with their effect on unread counts
 * and the room lists, the last-read ids the service holds, and the room moving up in the lists
 * when a message arrives.
 */
export function useRoomConversationServices(): ConversationServices {
  const client = useQueryClient();
  const writes = useRoomWrites();
  return useMemo<ConversationServices>(() => {
    const cachedRoom = (roomId: string) =>
      client.getQueryData<Room>(RoomQueryKeys.roomMeta(roomId));
    return {
      onRoomActivity: (roomId) => {
        const workspaceId = activeWorkspaceIdSource.get();
        if (workspaceId) updateRoomTimestampInCache(client, workspaceId, roomId);
      },
      markRoomRead: (roomId, messageId) => writes.updateLastReadMessageId({ roomId, messageId }),
      markThreadRead: async (roomId, threadRootId, messageId) => {
        try {
          await changeThreadMembership(roomId, threadRootId, { lastReadMessageId: messageId }, () =>
            updateLastReadThreadReply(roomId, threadRootId, messageId),
          );
        } finally {
          void client.invalidateQueries({ queryKey: NOTIFICATIONS_KEY });
        }
      },
      knownLastReadId: (roomId, threadRootId) =>
        threadRootId
          ? roomMessageStore.get(roomId, threadRootId)?.replyMembership?.lastReadMessageId
          : cachedRoom(roomId)?.lastReadMessageId,
      roomSummary: (roomId) => {
        const room = cachedRoom(roomId);
        return room
          ? {
              workspaceId: activeWorkspaceIdSource.get(),
              name: room.name,
              isDirectMessage: room.isDm === true,
              isLive: room.isLive === true,
            }
          : undefined;
      },
    };
  }, [client, writes]);
}
