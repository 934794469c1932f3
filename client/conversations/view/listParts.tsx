import { formatTimestampToDateLabel } from '../../core/i18n/dateFormatting';
import { useTranslation } from '../../core/i18n/useTranslation';
import { Button, CenteredActions, CenteredArt, CenteredView, Spinner } from '../../core/ui';
import { typingIndicatorText, translateChats } from '../chat/chatTexts';
import type { TypingEntry } from '../chat/TypingTable';
import { PendingDots } from '../records/PendingDots';
import styles from './ConversationList.module.css';

/** The day of the messages below it: "Today", "Yesterday", a weekday or a date. */
export function DateSeparator({ timestamp }: { timestamp: string }) {
  const { i18n } = useTranslation();
  return (
    <div className={styles.separator} role="separator" data-testid="date-separator">
      <span className={styles.pill}>{formatTimestampToDateLabel(timestamp, i18n.language)}</span>
    </div>
  );
}

/** Above the first message newer than what the user had read when the view opened. */
export function UnreadDivider() {
  const { t } = useTranslation('chats');
  return (
    <div className={styles.unread} role="separator" data-testid="unread-divider">
      <span>{t('list.new')}</span>
    </div>
  );
}

/** A row while a page of older or newer messages loads. */
export function PageSpinner({ testId }: { testId: string }) {
  return (
    <div className={styles.pageSpinner} data-testid={testId}>
      <Spinner size="small" />
    </div>
  );
}

export function LoadingMessages() {
  return (
    <CenteredView testId="messages-loading">
      <Spinner size="large" />
    </CenteredView>
  );
}

export function MessagesError({ onRetry }: { onRetry(): void }) {
  const { t } = useTranslation('chats');
  return (
    <CenteredView testId="messages-error" role="alert">
      <CenteredArt icon="error" />
      <h2 className={styles.errorTitle}>{t('list.loadError')}</h2>
      <CenteredActions>
        <Button icon="retry" onClick={onRetry}>
          {t('list.retry')}
        </Button>
      </CenteredActions>
    </CenteredView>
  );
}

/** "Ada is typing" with the dots, under the list. */
export function TypingIndicator({ entries }: { entries: readonly TypingEntry[] }) {
  const text = typingIndicatorText(
    entries.map((entry) => entry.userName),
    translateChats,
  );
  return (
    <div className={styles.typing} aria-live="polite" data-testid="typing-indicator">
      {text && (
        <>
          <PendingDots tone="pending" />
          <span>{text}</span>
        </>
      )}
    </div>
  );
}
