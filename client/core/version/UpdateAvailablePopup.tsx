import { useState } from 'react';
import { useTranslation } from '../i18n/useTranslation';
import { Button } from '../ui/Button';
import { Icon } from '../ui/icons';
import { getDismissedUpdateVersion, setDismissedUpdateVersion } from './dismissedUpdateVersion';
import type { VersionCheck } from './useVersionCheck';
import styles from './UpdateAvailablePopup.module.css';
import { shouldShowUpdatePopup } from './versionCheck';

/** Offers an optional update; "Later" silences it until a newer version is announced. */
export function UpdateAvailablePopup({ check }: { check: VersionCheck }) {
  const { t } = useTranslation();
  // Read once per mount; "Later" updates both storage and this copy.
  const [dismissed, setDismissed] = useState(getDismissedUpdateVersion);
  if (!shouldShowUpdatePopup(check, dismissed)) return null;
  const later = () => {
    const version = check.latestVersion ?? null;
    setDismissedUpdateVersion(version);
    setDismissed(version);
  };
  return (
    <div role="status" data-testid="update-available" className={styles.popup}>
      <span className={styles.icon}>
        <Icon name="download" size="lg" />
      </span>
      <span className={styles.title}>{t('update.available.title', 'Update available')}</span>
      <Button variant="ghost" onClick={later}>
        {t('update.available.later', 'Later')}
      </Button>
      <Button variant="primary" onClick={() => void check.update()}>
        {t('update.available.update', 'Update')}
      </Button>
    </div>
  );
}
