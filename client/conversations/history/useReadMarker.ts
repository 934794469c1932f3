import { useEffect, useMemo, useState } from 'react';
import { useLatestValue } from '../useLatestValue';
import { useConversationServices } from '../chat/conversationServices';
import { globalScheduler } from '../realtime/gatewayEnvironment';
import { ReadMarker, type ShownRecord } from './ReadMarker';

/**
 * Marks the view read one second after its newest shown record last changed (never for the
 * greeting placeholder or a record the service does not hold yet, never backwards).
 */
export function useReadMarker(
  roomId: string | null | undefined,
  threadRootId: string | null | undefined,
  lastShown: ShownRecord | undefined,
  isLoading: boolean,
): void {
  const services = useConversationServices();
  const latest = useLatestValue(services);
  const marker = useMemo(() => {
    if (!roomId) return null;
    return new ReadMarker({
      scheduler: globalScheduler,
      markRead: async (messageId) => {
        const current = latest.get();
        if (threadRootId) await current.markThreadRead?.(roomId, threadRootId, messageId);
        else await current.markRoomRead?.(roomId, messageId);
      },
      knownLastReadId: () => latest.get().knownLastReadId?.(roomId, threadRootId),
      log: console,
    });
  }, [latest, roomId, threadRootId]);
  useEffect(() => () => marker?.pause(), [marker]);

  const lastId = lastShown?.id;
  const lastEphemeral = lastShown?.isEphemeral === true;
  useEffect(() => {
    marker?.update(lastId ? { id: lastId, isEphemeral: lastEphemeral } : undefined, isLoading);
  }, [marker, lastId, lastEphemeral, isLoading]);
}

/**
 * Where the unread divider goes: the last-read id known when the view first had items, captured
 * once per room and thread so the divider stays put while the view marks messages read.
 */
export function useInitialLastReadId(
  roomId: string | null | undefined,
  threadRootId: string | null | undefined,
  hasItems: boolean,
): string | null | undefined {
  const services = useConversationServices();
  const view = `${roomId ?? ''}\u0000${threadRootId ?? ''}`;
  const [captured, setCaptured] = useState<{ view: string; id: string | null | undefined }>();
  if (hasItems && roomId && captured?.view !== view) {
    setCaptured({ view, id: services.knownLastReadId?.(roomId, threadRootId) });
  }
  return captured?.view === view ? captured.id : undefined;
}
