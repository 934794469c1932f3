import { useEffect, useRef, useState } from 'react';
import { ChatStreamSubscription, type ChatEventListener } from './ChatStreamSubscription';
import { useRealtimeGateway } from './RealtimeProvider';

/**
 * The chat stream binding of one room for a screen: re-created when the room changes (with the
 * binding's one-second hand-over), subscribed while `focused`, always delivering to the latest
 * `onEvent`. Returns the binding for sending the room's commands; null until mounted.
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
    const created = new ChatStreamSubscription(gateway, roomId, (event) => listener.current(event));
    setBinding(created);
    return () => created.dispose();
  }, [gateway, roomId]);

  useEffect(() => {
    binding?.setFocused(focused);
  }, [binding, focused]);

  return binding;
}
