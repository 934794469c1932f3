import {
  formatEditedAt,
  formatTimestampToDateAndTime,
  formatTimestampToRunDetailDateTime,
  formatTimestampToTime,
  isSameDay,
} from '../../core/i18n/dateFormatting';
import { useTranslation } from '../../core/i18n/useTranslation';
import type { MessageRecord } from '../messages/messageRecord';
import styles from './MessageRecord.module.css';

/**
 * When a message was posted: "Just now" until the service has it, then its time of day (day and
 * time for a thread's root above its replies), the full date on hover, and when it was edited.
 */
export function MessageTime({
  record,
  withDate = false,
}: {
  record: Pick<MessageRecord, 'timestamp' | 'editedAt' | 'isEphemeral'>;
  withDate?: boolean;
}) {
  const { t, i18n } = useTranslation();
  const language = i18n.language;
  if (record.isEphemeral) {
    return <span className={styles.time}>{t('dateTime.justNow')}</span>;
  }
  const shown = withDate
    ? formatTimestampToDateAndTime(record.timestamp, language)
    : formatTimestampToTime(record.timestamp, language);
  const edited = record.editedAt
    ? formatEditedAt(record.editedAt, isSameDay(record.editedAt, record.timestamp), language)
    : undefined;
  return (
    <>
      <time
        className={styles.time}
        dateTime={record.timestamp}
        title={formatTimestampToRunDetailDateTime(record.timestamp, language)}
      >
        {shown}
      </time>
      {edited && <span className={styles.time}>{edited}</span>}
    </>
  );
}
