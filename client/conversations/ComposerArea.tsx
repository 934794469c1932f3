import { useTranslation } from '../core/i18n/useTranslation';
import { useActiveWorkspace } from '../workspace/ActiveWorkspaceContext';
import { BlockedNotice } from '../workspace/BlockedNotice';
import styles from './ComposerArea.module.css';

/** Where a room's message box goes; a blocked member reads why they cannot post instead. */
export function ComposerArea() {
  const { t } = useTranslation('chats');
  const { activeWorkspaceBlocked } = useActiveWorkspace();
  return (
    <footer data-testid="composer-area" className={styles.area}>
      {activeWorkspaceBlocked ? (
        <BlockedNotice />
      ) : (
        <p className={styles.placeholder}>{t('composerPending')}</p>
      )}
    </footer>
  );
}
