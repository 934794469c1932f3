import { Icon, type IconName } from '../../core/ui';
import { EMediaState, type ContentPart } from '../messages/messageRecord';
import styles from './MessageBody.module.css';

/** More attachments than this are laid out as a grid. */
export const ATTACHMENT_LIST_MAX = 3;

function iconOf(mimeType: string | undefined): IconName {
  if (!mimeType) return 'file';
  if (mimeType.startsWith('image/')) return 'image';
  if (mimeType.startsWith('video/')) return 'play-square';
  if (mimeType.startsWith('audio/')) return 'audio-recorder';
  if (mimeType === 'application/pdf') return 'pdf-file';
  if (mimeType.startsWith('text/')) return 'text-file';
  return 'file';
}

/**
 * The media and file parts of a message as tiles (a list, or a grid past three). The previews of
 * the files themselves open from here once the file viewer exists.
 */
export function MessageAttachments({ parts }: { parts: readonly ContentPart[] }) {
  const shown = parts.filter((part) => part.mediaState !== EMediaState.Removed);
  if (shown.length === 0) return null;
  return (
    <ul
      className={shown.length > ATTACHMENT_LIST_MAX ? styles.attachmentGrid : styles.attachmentList}
      data-testid="message-attachments"
    >
      {shown.map((part, index) => (
        <li key={part.attachmentId ?? `${index}:${part.fileName}`} className={styles.attachment}>
          <Icon name={iconOf(part.mimeType)} size="lg" />
          <span className={styles.attachmentName}>{part.fileName ?? part.attachmentId}</span>
        </li>
      ))}
    </ul>
  );
}
