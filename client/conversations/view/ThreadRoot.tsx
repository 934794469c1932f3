import { useTranslation } from '../../core/i18n/useTranslation';
import { AGENT_DISPLAY_NAME, isAgentUserId } from '../messages/agentIdentity';
import { useMessageRecord } from '../messages/useMessageRecord';
import { AuthorAvatar } from '../records/AuthorAvatar';
import { messagePreviewText } from '../records/messagePreview';
import { usePreviewTexts } from '../records/usePreviewTexts';
import { MessageRecordView } from '../records/MessageRecordView';
import styles from './ConversationList.module.css';

/**
 * Above a thread's replies: the root message, the agent's summary of the thread, and a pill with
 * the number of replies.
 */
export function ThreadRootHeader({
  roomId,
  threadRootId,
}: {
  roomId: string;
  threadRootId: string;
}) {
  const { t } = useTranslation('chats');
  const root = useMessageRecord(roomId, threadRootId);
  if (!root) return null;
  const count = root.replyMetadata?.totalReplyCount ?? 0;
  const summary = root.replyMetadata?.aiSummary;
  return (
    <div className={styles.threadRoot} data-testid="thread-root">
      <MessageRecordView
        record={{ ...root, isEphemeral: false }}
        display={{ asThreadRoot: true }}
      />
      {summary && <p className={styles.threadSummary}>{summary}</p>}
      <div className={styles.separator} role="separator">
        <span className={styles.pill} data-testid="reply-count">
          {t('replies.count', { count })}
        </span>
      </div>
    </div>
  );
}

/** Once the root has scrolled away: its author and first words in a bar that leads back up. */
export function FloatingRootBar({
  roomId,
  threadRootId,
  onPress,
}: {
  roomId: string;
  threadRootId: string;
  onPress(): void;
}) {
  const root = useMessageRecord(roomId, threadRootId);
  const texts = usePreviewTexts();
  if (!root) return null;
  const name = isAgentUserId(root.userId)
    ? AGENT_DISPLAY_NAME
    : root.userName || root.userEmail || '';
  return (
    <button type="button" className={styles.rootBar} onClick={onPress} data-testid="root-bar">
      <AuthorAvatar
        userId={root.userId}
        userName={root.userName}
        userEmail={root.userEmail}
        size="xs"
      />
      <span className={styles.rootBarName}>{name}:</span>
      <span className={styles.rootBarPreview}>{messagePreviewText(root, texts)}</span>
    </button>
  );
}
