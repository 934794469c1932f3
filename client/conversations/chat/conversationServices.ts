import { createContext, useContext } from 'react';
import type { QueryKey } from '@tanstack/react-query';
import type { ThreadRoomSummary } from '../history/repliesOverview';

/**
 * What conversation views need from the rooms area, handed in by the screen that mounts them so
 * that these engines do not depend on how rooms are fetched and cached.
 */
export interface ConversationServices {
  /** A message arrived in the room: it moves up in the room lists. */
  onRoomActivity?(roomId: string): void;
  /** The room's read marker (the request and its effects on unread counts). */
  markRoomRead?(roomId: string, messageId: string): Promise<void>;
  /** A thread's read marker. */
  markThreadRead?(roomId: string, threadRootId: string, messageId: string): Promise<void>;
  /** The last-read id the service is known to hold for the room or thread. */
  knownLastReadId?(roomId: string, threadRootId?: string | null): string | null | undefined;
  /** Key of the replies overview, and what it shows of a room, for thread read states. */
  repliesOverviewKey?: QueryKey;
  roomSummary?(roomId: string): ThreadRoomSummary | undefined;
}

const NO_SERVICES: ConversationServices = Object.freeze({});

export const ConversationServicesContext = createContext<ConversationServices>(NO_SERVICES);

export function useConversationServices(): ConversationServices {
  return useContext(ConversationServicesContext);
}
