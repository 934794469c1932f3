import { Icon, IconButton, Spinner } from '../../core/ui';
import type { AttachmentMap } from './composerState';
import styles from './Composer.module.css';

interface AttachmentChipsProps {
  attachments: AttachmentMap;
  removeLabel(name: string): string;
  failedLabel: string;
  uploadingLabel: string;
  onRemove(key: string): void;
}

/**
 * The attachments of the message being written, one chip each with its state and a remove
 * button (a failed upload blocks Send until it is removed). Previews come with the uploads.
 */
export function AttachmentChips({
  attachments,
  removeLabel,
  failedLabel,
  uploadingLabel,
  onRemove,
}: AttachmentChipsProps) {
  const entries = Object.entries(attachments);
  if (entries.length === 0) return null;
  return (
    <ul className={styles.attachments} data-testid="composer-attachments">
      {entries.map(([key, entry]) => (
        <li
          key={key}
          className={`${styles.attachment} ${entry.uploadStatus === 'error' ? styles.attachmentFailed : ''}`}
          data-testid="composer-attachment"
          data-status={entry.uploadStatus ?? 'ready'}
        >
          {entry.uploadStatus === 'uploading' ? (
            <span role="status" aria-label={uploadingLabel} className={styles.attachmentSpinner}>
              <Spinner size="small" />
            </span>
          ) : (
            <Icon
              name={entry.uploadStatus === 'error' ? 'error' : 'file'}
              label={entry.uploadStatus === 'error' ? failedLabel : undefined}
            />
          )}
          <span className={styles.attachmentName}>{entry.filename}</span>
          <IconButton
            icon="close"
            size="sm"
            variant="ghost"
            label={removeLabel(entry.filename)}
            tooltip="top"
            onClick={() => onRemove(key)}
          />
        </li>
      ))}
    </ul>
  );
}
