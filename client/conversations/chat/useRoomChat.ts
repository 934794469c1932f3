import { useEffect, useMemo, useSyncExternalStore } from 'react';
import { useLatestValue } from '../useLatestValue';
import { useNavigate } from 'react-router';
import type { HistorySource } from '../history/HistorySource';
import { useRealtimeGateway } from '../realtime/RealtimeProvider';
import { useConversationServices } from './conversationServices';
import { RoomChatController, type ChatControllerState, type ChatView } from './RoomChatController';

const noSubscription = () => () => {};
const NO_STATE: ChatControllerState | null = null;

/**
 * The chat controller of a mounted conversation view. The view counts as focused while it is
 * mounted (not while the window has focus: that would reload the first page on every switch of
 * windows). Made once the view's history exists, so events wait for its first page.
 */
export function useRoomChat(
  view: Partial<ChatView>,
  history: HistorySource | null,
): { controller: RoomChatController | null; state: ChatControllerState | null } {
  const gateway = useRealtimeGateway();
  const navigate = useNavigate();
  const services = useConversationServices();
  const latest = useLatestValue({ navigate, services });
  const { roomId, threadRootId, targetMessageId } = view;

  // Construction has no side effects; the effect below starts and stops the controller.
  const controller = useMemo(() => {
    if (!roomId || !history?.enabled) return null;
    return new RoomChatController(
      { roomId, threadRootId, targetMessageId },
      {
        gateway,
        history,
        navigate: (path, options) => latest.get().navigate(path, options),
        repliesEnabled: () => history.view.repliesEnabled ?? false,
        onRoomActivity: (id) => latest.get().services.onRoomActivity?.(id),
      },
    );
  }, [gateway, history, latest, roomId, threadRootId, targetMessageId]);

  useEffect(() => {
    if (!controller) return;
    controller.start();
    controller.setFocused(true);
    return () => controller.stop();
  }, [controller]);

  const state = useSyncExternalStore(
    controller ? controller.subscribe : noSubscription,
    controller ? controller.getState : () => NO_STATE,
  );
  return { controller, state };
}
