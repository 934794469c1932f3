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
}

/**
 * The message box: Enter sends what is written through the chat controller (shown at once,
 * sent over the gateway), Shift+Enter starts a new line.
 */
export function MessageComposer({ controller, mode, placeholder }: MessageComposerProps) {
  const { t } = useTranslation('chats');
  const [text, setText] = useState('');
  const field = useRef<HTMLTextAreaElement>(null);
  const canSend = controller !== null && text.trim() !== '';

  const send = () => {
    const message = text.trim();
    if (!controller || !message) return;
    controller.handleSendMessage({
      message,
      originalMessageId: generateEphemeralId(),
      mode,
      threadRootId: controller.threadRootId,
    });
    setText('');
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
