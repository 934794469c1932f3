import { useEffect, useRef, useState } from 'react';
import { ChatStreamSubscription, type ChatEventListener } from './ChatStreamSubscription';
import { useRealtimeGateway } from './RealtimeProvider';

/**
 * The chat stream binding of one room for a screen: re-created when the room changes (with the
 * binding's one-second hand-over), subscribed while `focused`, delivering to the latest `onEvent`
 * while its room is the screen's. Returns the binding for sending the room's commands; null until mounted.
 */
export function useChatStreamSubscription(
  roomId: string | null,
  focused: boolean,
  onEvent: ChatEventListener,
): ChatStreamSubscription | null {
  const gateway = useRealtimeGateway();
  const listener = useRef(onEvent);
  useEffect(() => {
    listener.current = onEvent;
  }, [onEvent]);
  const [binding, setBinding] = useState<ChatStreamSubscription | null>(null);

  useEffect(() => {
    let deliverTo: ChatEventListener = (event) => listener.current(event);
    const created = new ChatStreamSubscription(gateway, roomId, (event) => deliverTo(event));
    setBinding(created);
    return () => {
      // A torn-down binding still delivers for a moment: to the listener of its own room, not to
      // the one the screen moves on to.
      deliverTo = listener.current;
      created.dispose();
    };
  }, [gateway, roomId]);

  useEffect(() => {
    binding?.setFocused(focused);
  }, [binding, focused]);

  return binding;
}
