import { Icon } from '../../core/ui';
import styles from './MessageBody.module.css';

/**
 * A card for the first outside link of a message: its site and address. The page itself is not
 * fetched: reading it would tell the site who is reading the conversation, and when.
 */
export function LinkPreview({ url }: { url: URL }) {
  const host = url.hostname.replace(/^www\./, '');
  const rest = `${url.pathname === '/' ? '' : url.pathname}${url.search}`;
  return (
    <a
      className={styles.linkPreview}
      href={url.href}
      target="_blank"
      rel="noopener noreferrer"
      data-testid="link-preview"
    >
      <span className={styles.linkIcon}>
        <Icon name="website" size="lg" />
      </span>
      <span className={styles.linkText}>
        <span className={styles.linkHost}>{host}</span>
        {rest && <span className={styles.linkPath}>{rest}</span>}
      </span>
      <Icon name="external-link" size="sm" />
    </a>
  );
}
