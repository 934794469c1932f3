import { useEffect, useMemo, useSyncExternalStore } from 'react';
import { useLatestValue } from '../useLatestValue';
import { useQueryClient } from '@tanstack/react-query';
import { useConversationServices } from '../chat/conversationServices';
import { applyThreadReadState } from './repliesOverview';
import { HistorySource, type HistorySnapshot, type HistoryView } from './HistorySource';

/**
 * The history of one view, loaded on mount and followed while mounted. A new source is made
 * when the room, thread, target or the room's replies setting changes; a changed target starts
 * from a page around the new target.
 */
export function useMessageHistory(view: HistoryView): {
  source: HistorySource | null;
  snapshot: HistorySnapshot;
} {
  const client = useQueryClient();
  const services = useConversationServices();
  const latestServices = useLatestValue(services);
  const { roomId, threadRootId, targetMessageId, repliesEnabled } = view;

  // Construction has no side effects; the effect below starts and stops the source.
  const source = useMemo(
    () =>
      new HistorySource(
        { roomId, threadRootId, targetMessageId, repliesEnabled },
        {
          queryClient: client,
          onThreadPage: (room, root, replies) => {
            const { repliesOverviewKey, roomSummary } = latestServices.get();
            if (!repliesOverviewKey) return;
            applyThreadReadState(
              client,
              repliesOverviewKey,
              room,
              roomSummary?.(room),
              root,
              replies,
            );
          },
        },
      ),
    [client, latestServices, roomId, threadRootId, targetMessageId, repliesEnabled],
  );

  useEffect(() => {
    source.start();
    return () => source.stop();
  }, [source]);

  const snapshot = useSyncExternalStore(source.subscribe, source.getSnapshot);
  return { source: source.enabled ? source : null, snapshot };
}
