import { useEffect, useState } from 'react';
import { storageKey } from '../auth/protectedStorage';
import { useTranslation } from '../i18n/useTranslation';
import { getSharedText, setSharedText } from '../stores/directAccess';
import { Button } from '../ui/Button';
import { Icon } from '../ui/icons';
import styles from './KeyProtectionNotice.module.css';

const SHOWN_KEY = 'nimbrel_key_protection_notice_shown';

/**
 * Tells the user once, plainly, when the desktop shell could reach no keyring and the key that
 * seals the sign-in tokens sits in an ordinary file.
 */
export function KeyProtectionNotice() {
  const [visible, setVisible] = useState(false);
  const { t } = useTranslation();
  useEffect(() => {
    let live = true;
    void storageKey().then((key) => {
      if (!live || !key || key.isProtected || getSharedText(SHOWN_KEY) === 'true') return;
      setSharedText(SHOWN_KEY, 'true');
      setVisible(true);
    });
    return () => {
      live = false;
    };
  }, []);
  if (!visible) return null;
  return (
    <div data-testid="key-unprotected-notice" role="alert" className={styles.notice}>
      <span className={styles.icon}>
        <Icon name="warning" size="lg" />
      </span>
      <span className={styles.text}>
        {t(
          'components.session.keyUnprotected',
          'No system keyring is available, so your sign-in is kept in a file that only your user account can read, but that the system does not encrypt.',
        )}
      </span>
      <Button variant="primary" onClick={() => setVisible(false)}>
        {t('components.session.ok', 'OK')}
      </Button>
    </div>
  );
}
