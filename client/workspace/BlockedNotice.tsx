import { useTranslation } from '../core/i18n/useTranslation';
import { Icon } from '../core/ui/icons';
import styles from './BlockedNotice.module.css';

/** Shown where the message box would be while the user is blocked in the active workspace. */
export function BlockedNotice() {
  const { t } = useTranslation('chats');
  return (
    <p data-testid="blocked-notice" role="status" className={styles.notice}>
      <Icon name="lock" />
      {t('blockedDescription')}
    </p>
  );
}
