import { formatTimestampToRelative } from '../../core/i18n/dateFormatting';
import { useTranslation } from '../../core/i18n/useTranslation';
import type { ReplyMetadata } from '../messages/messageRecord';
import { AuthorAvatar } from './AuthorAvatar';
import { replySummaryFigures } from './replySummary';
import styles from './MessageRecord.module.css';

/** Under a thread's root in the room: who replied, how often, when last, and the agent's summary. */
export function ReplySummary({
  metadata,
  withoutInlineAnswer = false,
  onOpen,
}: {
  metadata: ReplyMetadata | undefined;
  withoutInlineAnswer?: boolean;
  onOpen(): void;
}) {
  const { t, i18n } = useTranslation('chats');
  const figures = replySummaryFigures(metadata, withoutInlineAnswer);
  if (!figures) return null;
  return (
    <button
      type="button"
      className={styles.replySummary}
      onClick={onOpen}
      data-testid="reply-summary"
    >
      <span className={styles.replyAvatars}>
        {figures.participantIds.map((id) => (
          <span key={id} className={styles.replyAvatar}>
            <AuthorAvatar userId={id} size="xs" />
          </span>
        ))}
        {figures.more > 0 && <span className={styles.replyMore}>+{figures.more}</span>}
      </span>
      <span className={styles.replyCount}>{t('replies.count', { count: figures.count })}</span>
      {figures.lastActivityAt && (
        <span className={styles.replyLast}>
          {t('replies.lastReply')}{' '}
          {formatTimestampToRelative(figures.lastActivityAt, i18n.language)}
        </span>
      )}
      {figures.aiSummary && <span className={styles.replyAiSummary}>{figures.aiSummary}</span>}
    </button>
  );
}
