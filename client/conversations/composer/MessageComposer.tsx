import { useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from '../../core/i18n/useTranslation';
import { IconButton } from '../../core/ui';
import type { RoomChatController } from '../chat/RoomChatController';
import { generateEphemeralId } from '../messages/messageIds';
import styles from './MessageComposer.module.css';

export interface MessageComposerProps {
  controller: RoomChatController | null;
  /** The agent model messages are sent for. */
  mode: string;
  placeholder?: string;
  /** Starting a DM from the landing DM: the chosen people's ids go with the message. */
  dmUserIds?: string[];
  /** Nothing can be sent yet (no recipients chosen). */
  sendBlocked?: boolean;
  /** The text to start with (carried over from another DM). */
  initialText?: string;
  /** Each change of the text, and after a send (with the emptied text). */
  onTextChange?: (text: string) => void;
  onSent?: () => void;
}

/**
 * The message box: Enter sends what is written through the chat controller (shown at once,
 * sent over the gateway), Shift+Enter starts a new line.
 */
export function MessageComposer({
  controller,
  mode,
  placeholder,
  dmUserIds,
  sendBlocked,
  initialText,
  onTextChange,
  onSent,
}: MessageComposerProps) {
  const { t } = useTranslation('chats');
  const [text, setTextState] = useState(initialText ?? '');
  const setText = (next: string) => {
    setTextState(next);
    onTextChange?.(next);
  };
  const field = useRef<HTMLTextAreaElement>(null);
  const canSend = controller !== null && text.trim() !== '' && !sendBlocked;

  const send = () => {
    const message = text.trim();
    if (!controller || !message || sendBlocked) return;
    controller.handleSendMessage({
      message,
      originalMessageId: generateEphemeralId(),
      mode,
      threadRootId: controller.threadRootId,
      ...(dmUserIds?.length ? { dmUserIds } : {}),
    });
    setText('');
    onSent?.();
    field.current?.focus();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== 'Enter' || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    send();
  };

  return (
    <div className={styles.composer}>
      <textarea
        ref={field}
        className={styles.field}
        rows={1}
        value={text}
        placeholder={placeholder ?? t('composer.placeholder')}
        aria-label={t('composer.label')}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={onKeyDown}
        data-testid="composer-input"
      />
      <IconButton
        icon="send"
        label={t('composer.send')}
        variant="primary"
        disabled={!canSend}
        onClick={send}
        tooltip="top"
        data-testid="composer-send"
      />
    </div>
  );
}
